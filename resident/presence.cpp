// The presence socket's directory, question and answer.
#include "resident/presence.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ks {

namespace {

bool FillAddress(const std::string& path, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  // The test is >= so that the terminating NUL fits too: with Linux's 108-byte sun_path, a path of
  // 107 characters is the longest accepted.
  if (path.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerIsMe(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // The system records these credentials itself, so the peer cannot choose what they say. A failed
  // query counts as a stranger.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

// -1 when nothing answers at path; else the connected socket.
int Connect(const std::string& path) {
  sockaddr_un a;
  if (!FillAddress(path, a)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string PresenceDir(const std::string& runtimeDir) {
  // An empty or relative runtimeDir falls through to the per-user name under /tmp.
  if (!runtimeDir.empty() && runtimeDir[0] == '/') return runtimeDir + "/kestrune";
  return "/tmp/kestrune-" + std::to_string(getuid());
}

int CheckPresenceDir(const std::string& dir, bool create) {
  struct stat s;
  // lstat looks at a symbolic link itself, not its target, so a link fails the S_ISDIR test below.
  if (lstat(dir.c_str(), &s) != 0) {
    if (errno != ENOENT || !create) return errno;
    // EEXIST means another process made the entry since the lstat above; the second lstat puts it
    // through the same checks as one made here.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (lstat(dir.c_str(), &s) != 0) return errno;
  }
  // Any group or other bit refuses the directory: 0700 & 077 is 0, while 0750 leaves 050 and gives
  // EPERM.
  if (!S_ISDIR(s.st_mode) || s.st_uid != getuid() || (s.st_mode & 077) != 0) return EPERM;
  return 0;
}

std::string PresenceDirRefusal(const std::string& dir) {
  struct stat s;
  if (lstat(dir.c_str(), &s) != 0) return std::strerror(errno);
  if (S_ISLNK(s.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(s.st_mode)) return "it is not a directory";
  if (s.st_uid != getuid()) return "it belongs to another user";
  if ((s.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(s.st_mode & 07777));
    return std::string("other users may use it (mode ") + mode + ")";
  }
  return std::string();
}

std::string PresencePath(const std::string& dir, int id) { return dir + "/" + std::to_string(id) + ".sock"; }

bool AskPresence(const std::string& path, std::string& label, std::string& terminal) {
  size_t slash = path.rfind('/');
  // The question never creates the directory, and one that fails the check is not connected to.
  if (slash == std::string::npos || CheckPresenceDir(path.substr(0, slash), false) != 0) return false;
  int fd = Connect(path);
  if (fd < 0) return false;
  bool found = false;
  if (PeerIsMe(fd)) {
    std::string answer;
    char buf[512];
    while (answer.size() < 4096) {
      pollfd p{fd, POLLIN, 0};
      // The two seconds apply to each wait, not to the whole answer. On a timeout, what has
      // arrived so far is still parsed.
      if (poll(&p, 1, 2000) <= 0) break;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      answer.append(buf, static_cast<size_t>(n));
    }
    size_t nl = answer.find('\n');
    if (answer.rfind("KS\n", 0) == 0 && nl != std::string::npos) {
      std::string rest = answer.substr(3);
      size_t cut = rest.find('\n');
      // "KS\nF5\ntty1\n" gives label "F5" and terminal "tty1". With no second newline the whole
      // rest is the label and terminal is empty.
      label = rest.substr(0, cut);
      terminal = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
      while (!terminal.empty() && terminal.back() == '\n') terminal.pop_back();
      found = true;
    }
  }
  close(fd);
  return found;
}

int ListenPresence(const std::string& path, int& err) {
  sockaddr_un a;
  if (!FillAddress(path, a)) {
    err = ENAMETOOLONG;
    return -1;
  }
  struct stat s;
  if (lstat(path.c_str(), &s) == 0) {
    // A socket's file outlives its process and would make bind fail, so connecting tells a live
    // listener from a leftover.
    int other = Connect(path);
    if (other >= 0) {
      close(other);
      err = EADDRINUSE;
      return -1;
    }
    unlink(path.c_str());  // left by a kernel that is gone
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  // bind creates the file under the umask, so it is never open to others, even briefly. The umask
  // belongs to the whole process and is put back at once.
  mode_t old = umask(077);
  int r = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  umask(old);
  if (r != 0 || listen(fd, 8) != 0) {
    err = errno;
    close(fd);
    return -1;
  }
  err = 0;
  return fd;
}

void AnswerPresence(int listenFd, const std::string& label, const std::string& terminal) {
  while (true) {
    // The listening socket does not block, so accept4 fails once the queue is empty and ends the
    // loop.
    int c = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    if (PeerIsMe(c)) {
      std::string answer = "KS\n" + label + "\n" + terminal + "\n";
      // A short, non-blocking reply: a peer that does not read loses it.
      int flags = fcntl(c, F_GETFL);
      // On Linux an accepted socket does not inherit O_NONBLOCK from the listener.
      fcntl(c, F_SETFL, flags | O_NONBLOCK);
      ssize_t ignored = write(c, answer.data(), answer.size());
      (void)ignored;
    }
    // Closing marks the end of the answer: the read in AskPresence then returns 0.
    close(c);
  }
}

}  // namespace ks
