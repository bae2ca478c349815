// The data file lock: an exclusive flock on base + ".lck", never waited for.
#include "platform/data_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ks {

std::string DataLockName(const std::string& dataPath) {
  std::string base = dataPath;
  if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".dat") == 0) base.resize(base.size() - 4);
  return base + ".lck";
}

int AcquireDataLock(const std::string& dataPath, std::string& message) {
  message.clear();
  std::string name = DataLockName(dataPath);
  int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    message = "Cannot create the lock file " + name + ": " + std::strerror(errno);
    return -1;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    close(fd);
    if (err == EWOULDBLOCK)
      message = "The data file " + dataPath + " is in use by another run (lock " + name + ")";
    else
      message = "Cannot lock " + name + ": " + std::strerror(err);
    return -1;
  }
  return fd;
}

void ReleaseDataLock(int handle) {
  if (handle < 0) return;
  flock(handle, LOCK_UN);
  close(handle);
}

}  // namespace ks
