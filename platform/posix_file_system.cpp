// The POSIX file system behind the file table: each operation is the system
// call of the same name (its callers retry what a signal cuts short).
#include "platform/file_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ks {

namespace {

// Hands each request straight to the kernel and keeps no state, so one shared instance serves
// every caller of PosixFiles. Most results come back raw, with -1 for failure and the reason in
// errno, which a caller must read before its next call. The helpers after the struct work through
// whichever FileSystem they are given, not this one in particular.
struct PosixFileSystem final : FileSystem {
  int Open(const std::string& path, int flags, mode_t mode) override {
    return open(path.c_str(), flags, mode);
  }
  int Close(int fd) override { return close(fd); }
  ssize_t Write(int fd, const void* data, size_t n) override { return write(fd, data, n); }
  ssize_t PRead(int fd, void* buf, size_t n, off_t at) override { return pread(fd, buf, n, at); }
  ssize_t PWrite(int fd, const void* data, size_t n, off_t at) override { return pwrite(fd, data, n, at); }
  off_t Seek(int fd, off_t at, int whence) override { return lseek(fd, at, whence); }
  int FStat(int fd, struct stat* sb) override { return fstat(fd, sb); }
  int FSync(int fd) override { return fsync(fd); }
  int FTruncate(int fd, off_t length) override { return ftruncate(fd, length); }
  int FChmod(int fd, mode_t mode) override { return fchmod(fd, mode); }
  int Fcntl(int fd, int cmd, int arg) override { return fcntl(fd, cmd, arg); }
  int Flock(int fd, int op) override { return flock(fd, op); }
  int Stat(const std::string& path, struct stat* sb, bool follow) override {
    // With follow false, a symbolic link is reported itself rather than its target.
    return follow ? stat(path.c_str(), sb) : lstat(path.c_str(), sb);
  }
  int Access(const std::string& path, int mode) override {
    // AT_EACCESS tests the effective user and group, the ids that open is judged by; plain access
    // would test the real ones.
    return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS);
  }
  // Every component must exist; on failure the result is "".
  std::string RealPath(const std::string& path) override {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
  }
  int Rename(const std::string& from, const std::string& to) override {
    return rename(from.c_str(), to.c_str());
  }
  int Unlink(const std::string& path) override { return unlink(path.c_str()); }
  // Names come in directory order, unsorted; on -1 the list is left empty.
  int ListDir(const std::string& dir, std::vector<std::string>& names) override {
    names.clear();
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
      // Copied at once, since the next readdir may overwrite the entry.
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return 0;
  }
};

}  // namespace

FileSystem& PosixFiles() {
  // Built on the first call, so static initializers elsewhere can use it too.
  static PosixFileSystem posix;
  return posix;
}

// A link to a directory counts; a failed Stat gives false, and sb is then not read.
bool IsDirectory(FileSystem& fs, const std::string& path) {
  struct stat sb;
  return fs.Stat(path, &sb, true) == 0 && S_ISDIR(sb.st_mode);
}

// Syncing a file does not cover its name, so a create, rename or unlink needs its directory synced
// as well. Failures are not reported.
void SyncDirectory(FileSystem& fs, const std::string& dir) {
  int fd = fs.Open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  fs.FSync(fd);
  fs.Close(fd);
}

}  // namespace ks
