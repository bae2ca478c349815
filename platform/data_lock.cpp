// The data file lock: an exclusive flock on the data file itself, never
// waited for, re-checked against the name after it is taken.
#include "platform/data_lock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/sysmacros.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/files.h"

namespace ks {

namespace {

void CloseLocked(FileSystem& fs, int& fd, bool unlock = true) {
  if (fd < 0) return;
  if (unlock) fs.Flock(fd, LOCK_UN);
  fs.Close(fd);
  fd = -1;
}

int SetExecFlag(FileSystem& fs, int fd, bool keep) {
  if (fd < 0) return 0;
  int fl = fs.Fcntl(fd, F_GETFD, 0);
  if (fl < 0) return ErrorFromErrno(errno, "", fs);
  fl = keep ? (fl & ~FD_CLOEXEC) : (fl | FD_CLOEXEC);
  return fs.Fcntl(fd, F_SETFD, fl) == 0 ? 0 : ErrorFromErrno(errno, "", fs);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file the name finally stands for: a store writes its new file into
// that one's directory.
std::string StoreTarget(FileSystem& fs, const std::string& path) {
  std::string real = fs.RealPath(path);
  return real.empty() ? path : real;
}

}  // namespace

DataLock::DataLock(DataLock&& other) noexcept { *this = std::move(other); }

DataLock& DataLock::operator=(DataLock&& other) noexcept {
  if (this == &other) return *this;
  Release();
  first_ = other.first_;
  current_ = other.current_;
  next_ = other.next_;
  keep_ = other.keep_;
  shared_ = other.shared_;
  fs_ = other.fs_;
  cleared_ = std::move(other.cleared_);
  other.cleared_.clear();
  clearedFrom_ = std::move(other.clearedFrom_);
  other.clearedFrom_.clear();
  takenTarget_ = std::move(other.takenTarget_);
  other.takenTarget_.clear();
  other.first_ = other.current_ = other.next_ = -1;
  other.keep_ = false;
  other.shared_ = false;
  return *this;
}

int DataLock::KeepAcrossExec(bool keep) {
  keep_ = keep;
  for (int fd : {first_, current_, next_})
    if (int err = SetExecFlag(*fs_, fd, keep)) return err;
  return 0;
}

int DataLock::Follow(int fd) {
  Abandon();
  if (!Held()) return 0;
  int copy = fs_->Fcntl(fd, keep_ ? F_DUPFD : F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return ErrorFromErrno(errno, "", *fs_);
  while (fs_->Flock(copy, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    fs_->Close(copy);
    return ErrorFromErrno(err, "", *fs_);
  }
  next_ = copy;
  return 0;
}

void DataLock::Commit() {
  if (next_ < 0) return;
  if (current_ != first_) CloseLocked(*fs_, current_, !shared_);
  current_ = next_;
  next_ = -1;
}

void DataLock::Abandon() { CloseLocked(*fs_, next_); }

void DataLock::Release() {
  Abandon();
  if (current_ != first_) CloseLocked(*fs_, current_, !shared_);
  CloseLocked(*fs_, first_, !shared_);
  current_ = -1;
  cleared_.clear();
  clearedFrom_.clear();
  takenTarget_.clear();
}

void DataLock::Adopt(int fd) {
  Release();
  if (fd < 0) return;
  shared_ = true;
  fs_ = &PosixFiles();
  first_ = current_ = fd;
  SetExecFlag(*fs_, fd, keep_);
}

int AcquireDataLock(const std::string& path, DataLock& lock, bool* inUse, FileSystem& fs) {
  if (inUse) *inUse = false;
  lock.Release();
  if (path.empty()) return kErrBadFileName;
  lock.fs_ = &fs;
  // A name that the store replaces between the open and the lock is opened
  // again: the lock must be on the file the name stands for.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat named;
    if (fs.Stat(path, &named, true) == 0) {
      if (!S_ISREG(named.st_mode)) return kErrPathFileAccess;
    } else if (errno != ENOENT) {
      return ErrorFromErrno(errno, path, fs);
    }
    int fd = fs.Open(path, O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) return ErrorFromErrno(errno, path, fs);
    struct stat held;
    if (fs.FStat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      fs.Close(fd);
      return kErrPathFileAccess;
    }
    int lockErr = 0;
    while (fs.Flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      lockErr = errno;
      break;
    }
    if (lockErr) {
      fs.Close(fd);
      if (lockErr != EWOULDBLOCK) return ErrorFromErrno(lockErr, path, fs);
      if (inUse) *inUse = true;
      return 0;
    }
    if (fs.Stat(path, &named, true) != 0 || !SameFile(named, held)) {
      CloseLocked(fs, fd);
      continue;
    }
    // The store writes a new file beside the data file: a directory that
    // takes none would lose the whole session at its end.
    std::string target = StoreTarget(fs, path);
    if (fs.Access(ParentDir(target), W_OK | X_OK) != 0) {
      int err = errno;
      CloseLocked(fs, fd);
      return ErrorFromErrno(err, path, fs);
    }
    lock.first_ = lock.current_ = fd;
    lock.takenTarget_ = std::move(target);
    return 0;
  }
  return kErrPathFileAccess;
}

std::string DataLockHolder(const std::string& path) {
  struct stat sb;
  if (stat(path.c_str(), &sb) != 0) return std::string();
  // Lines such as "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10994837 0 EOF":
  // the device in hexadecimal major:minor, the inode in decimal.
  char want[64];
  std::snprintf(want, sizeof want, "%02x:%02x:%llu", major(sb.st_dev), minor(sb.st_dev),
                static_cast<unsigned long long>(sb.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream in(line);
    std::string number, kind, advisory, mode, pid, file;
    in >> number >> kind;
    if (kind == "->") continue;  // a run waiting for the lock, not holding it
    in >> advisory >> mode >> pid >> file;
    if (kind != "FLOCK" || file != want) continue;
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return "process " + pid + (name.empty() ? std::string() : " (" + name + ")");
  }
  return std::string();
}

}  // namespace ks
