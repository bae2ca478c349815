// The file system the program's files live on, as one small table of
// operations: every open, read, write, sync, rename and delete of the file
// table, the data lock, the store (the data file and its new file), the
// archive and the program copy goes through it. The POSIX one is the
// default; a test or fuzz target puts its own (in memory, say) in
// FileTable::fs before it opens anything.
//
// Each operation behaves as the POSIX call of the same name: a descriptor
// or 0 on success, -1 with errno set on failure (RealPath: "" with errno
// set). Descriptors are the table's own: only the table that gave one out
// is asked about it. What a fake need not do: the pipes of printer
// commands and the descriptors a resident copy hands over are the
// process's own and never reach this table.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace ks {

struct FileSystem {
  virtual ~FileSystem() = default;

  // The last failure mapped to an error number (ErrorFromErrno): the
  // system's errno and the path it concerned.
  struct Failure {
    int err = 0;
    std::string path;
  };
  Failure lastFailure;

  // Descriptors. Open takes the O_ flags the program uses: O_RDONLY,
  // O_WRONLY, O_RDWR, O_CREAT, O_EXCL, O_TRUNC, O_APPEND, O_NOFOLLOW,
  // O_DIRECTORY (a directory opened only to be synced), O_CLOEXEC,
  // O_NOCTTY, O_NONBLOCK.
  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual int Close(int fd) = 0;
  virtual ssize_t Write(int fd, const void* data, size_t n) = 0;  // at the file position
  virtual ssize_t PRead(int fd, void* buf, size_t n, off_t at) = 0;
  virtual ssize_t PWrite(int fd, const void* data, size_t n, off_t at) = 0;
  virtual off_t Seek(int fd, off_t at, int whence) = 0;
  virtual int FStat(int fd, struct stat* sb) = 0;  // st_mode, st_size, st_dev, st_ino
  virtual int FSync(int fd) = 0;
  virtual int FTruncate(int fd, off_t length) = 0;
  virtual int FChmod(int fd, mode_t mode) = 0;
  // F_GETFL / F_SETFL (O_NONBLOCK), F_GETFD / F_SETFD (FD_CLOEXEC) and
  // F_DUPFD / F_DUPFD_CLOEXEC (a second descriptor of the same open file,
  // which the data lock holds).
  virtual int Fcntl(int fd, int cmd, int arg) = 0;
  // LOCK_EX | LOCK_NB and LOCK_UN on the open file (shared by its dups):
  // EWOULDBLOCK when another open file of the same file holds it.
  virtual int Flock(int fd, int op) = 0;

  // Names. Stat follows a symbolic link when follow is set (stat), else
  // not (lstat).
  virtual int Stat(const std::string& path, struct stat* sb, bool follow) = 0;
  // Whether the effective user may use path as mode (W_OK | X_OK, ...).
  virtual int Access(const std::string& path, int mode) = 0;
  virtual std::string RealPath(const std::string& path) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // The names in a directory (without "." and ".."), in no set order.
  virtual int ListDir(const std::string& dir, std::vector<std::string>& names) = 0;
};

// The machine's own file system (stateless; one for the whole process).
FileSystem& PosixFiles();

// True when path names a directory (through any link).
bool IsDirectory(FileSystem& fs, const std::string& path);

// Makes a directory's entries durable (after a file was made or renamed in
// it). Some file systems refuse this; what was done stands either way.
void SyncDirectory(FileSystem& fs, const std::string& dir);

}  // namespace ks
