// The file-table operations of the program copy: stat for the same-file
// test, ftruncate and fchmod on the new copy, rename into place.
#include "platform/file_copy.h"

#include <cerrno>
#include <sys/stat.h>

namespace ks {

namespace {

constexpr const char* kRunningExecutable = "/proc/self/exe";

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The open entry's descriptor, -1 when the number is not open (or a pipe).
int Descriptor(const FileTable& ft, int no) {
  auto it = ft.open.find(no);
  if (it == ft.open.end() || it->second.command != 0) return -1;
  return it->second.fd;
}

}  // namespace

long long FileSkippedBytes(const FileTable& ft, int no) {
  auto it = ft.open.find(no);
  return it == ft.open.end() ? 0 : it->second.skip;
}

bool PathIsProgramOrOpen(const FileTable& ft, const std::string& path, int other) {
  FileSystem& fs = *ft.fs;
  struct stat target, sb;
  if (fs.Stat(path, &target, true) != 0) return false;
  if (fs.Stat(kRunningExecutable, &sb, true) == 0 && SameFile(target, sb)) return true;
  int otherFd = Descriptor(ft, other);
  return otherFd >= 0 && fs.FStat(otherFd, &sb) == 0 && SameFile(target, sb);
}

bool PathIsSpecial(const FileTable& ft, const std::string& path) {
  struct stat sb;
  return ft.fs->Stat(path, &sb, true) == 0 && !S_ISREG(sb.st_mode);
}

int FileSetCreationMode(FileTable& ft, int no) {
  mode_t mask = umask(0);
  umask(mask);
  return FileSetMode(ft, no, 0666 & ~mask);
}

int FileCommitCopy(FileTable& ft, int no, const std::string& temp, const std::string& target) {
  int err = FileSync(ft, no);
  int closeErr = FileClose(ft, no);
  if (!err) err = closeErr;
  FileSystem& fs = *ft.fs;
  if (!err && fs.Rename(temp, target) != 0) err = ErrorFromErrno(errno, target, fs);
  if (err) {
    fs.Unlink(temp);
    return err;
  }
  SyncDirectory(fs, ParentDir(target));
  return 0;
}

int FileCutTo(FileTable& ft, int no, long long bytes) {
  int fd = Descriptor(ft, no);
  if (fd < 0 || bytes < 0) return kErrBadFileNameOrNumber;
  const OpenFile& f = ft.open.at(no);
  if (f.readOnly) return kErrPermissionDenied;
  FileSystem& fs = *ft.fs;
  struct stat sb;
  if (fs.FStat(fd, &sb) != 0) return ErrorFromErrno(errno, f.path, fs);
  if (!S_ISREG(sb.st_mode) || sb.st_size == static_cast<off_t>(bytes)) return 0;
  while (fs.FTruncate(fd, static_cast<off_t>(bytes)) != 0) {
    if (errno != EINTR) return ErrorFromErrno(errno, f.path, fs);
  }
  return 0;
}

int FileCopyRunBits(FileTable& ft, int from, int to) {
  int src = Descriptor(ft, from);
  int dst = Descriptor(ft, to);
  if (src < 0 || dst < 0) return kErrBadFileNameOrNumber;
  const OpenFile& f = ft.open.at(to);
  FileSystem& fs = *ft.fs;
  struct stat s, d;
  if (fs.FStat(src, &s) != 0) return ErrorFromErrno(errno, ft.open.at(from).path, fs);
  if (fs.FStat(dst, &d) != 0) return ErrorFromErrno(errno, f.path, fs);
  if (!S_ISREG(d.st_mode)) return 0;
  // A class gets the run bit only where the source has it and the class may
  // read the copy (the read bits sit two places above the run bits).
  mode_t mode = d.st_mode & 07777;
  mode_t run = s.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH) & ((mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2);
  if ((mode | run) == mode) return 0;
  if (fs.FChmod(dst, mode | run) != 0) return ErrorFromErrno(errno, f.path, fs);
  return 0;
}

}  // namespace ks
