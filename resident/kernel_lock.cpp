// The data file's lock in the kernel: the program holds the file only while
// it is up, so that every other run of the user works on it while it is down.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/data_lock.h"
#include "resident/kernel.h"

namespace ks {

namespace {

constexpr int64_t kMsNs = 1'000'000;

// The notice over the shell's screen when the program cannot come up: one
// line, the holder first (a long file name is what gets cut).
void InUseNotice(Kernel& k) {
  std::string holder = DataLockHolder(k.ho.dataFile);
  std::string line = "Kestrune stays down: " + (holder.empty() ? std::string("another run") : holder) +
                     " has its data file " + k.ho.dataFile;
  winsize ws{};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && line.size() >= ws.ws_col)
    line.resize(ws.ws_col - 1u);
  k.screen.Drain();
  // As the too-small notice: over the main screen in the terminal's
  // alternate screen, which leaves the main screen as it is.
  bool enter = !k.sizeNotice && k.terminalAlt && !k.modes.altScreen;
  if (!k.sizeNotice) k.noticeAlt = enter;
  WriteTerminal(k, std::string(enter ? "\x1b[?1049h" : "") + "\x1b[H\x1b[0m" + line + "\x1b[K");
  k.sizeNotice = true;
}

}  // namespace

bool TakeDataLock(Kernel& k) {
  if (k.ho.lockFd >= 0 || k.ho.dataFile.empty()) return true;
  // A store renames a new file over the name between the open and the lock:
  // the lock must be on the file the name stands for, so that is checked.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // A file removed while the program was down is made anew (empty), as
    // every run's lock makes it; the program then keeps its image.
    int fd = open(k.ho.dataFile.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    // A file that cannot be locked for another reason than another run is
    // the UI's to find out about (its store fails and says why).
    if (fd < 0) return true;
    struct stat held, named;
    int r;
    while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      int err = errno;
      close(fd);
      return err != EWOULDBLOCK;
    }
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      close(fd);
      return true;
    }
    if (stat(k.ho.dataFile.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      k.ho.lockFd = fd;
      return true;
    }
    close(fd);
  }
  return true;
}

void GiveUpDataLock(Kernel& k) {
  if (k.ho.lockFd < 0) return;
  // The UI that shared the descriptor has ended: closing it ends the lock.
  close(k.ho.lockFd);
  k.ho.lockFd = -1;
}

void RetryLockWait(Kernel& k, int64_t now) {
  if (!k.lockWaitReason || now < k.lockRetryNs) return;
  int reason = k.lockWaitReason;
  if (TakeDataLock(k)) {
    k.lockWaitReason = 0;
    PopUp(k, reason, 0);
    return;
  }
  if (now >= k.lockWaitUntilNs) {
    k.lockWaitReason = 0;
    InUseNotice(k);
    return;
  }
  k.lockRetryNs = now + kDataLockRetryMs * kMsNs;
}

}  // namespace ks
