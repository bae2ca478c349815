// Printer commands: a port mapped to "|command" runs the command with the
// output on its standard input, and its end is awaited within bounds; the
// writes to it, to a port and to a FIFO are timed, and an end request
// (hang-up, SIGTERM) cuts every wait short.
#include "platform/printer_commands.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/terminal_signals.h"

extern char** environ;

namespace ks {

namespace {

// How often the end of a printer command is looked for, and how long it is
// given to end after SIGTERM before SIGKILL.
constexpr int kReapPollMs = 20;
constexpr int kTermGraceMs = 1000;

// Waits until fd can take data (or, with fd -1, only sleeps), at most ms.
// False when an end was asked for meanwhile (the window closed, SIGTERM):
// the caller gives up at once, so the program can store and end.
bool WaitWritable(int fd, int ms) {
  if (PendingHangup()) return false;
  pollfd p[2] = {{fd, POLLOUT, 0}, {SignalWakeFd(), POLLIN, 0}};
  int n = fd >= 0 ? 1 : 0;
  pollfd* set = fd >= 0 ? p : p + 1;
  if (p[1].fd >= 0) ++n;
  if (poll(set, static_cast<nfds_t>(n), ms) > 0 && p[1].fd >= 0 && p[1].revents) DrainSignalWake();
  return !PendingHangup();
}

}  // namespace

int WriteAll(FileSystem& fs, int fd, const char* data, size_t n, bool device, int timeoutMs) {
  sigset_t pipeSet, old;
  if (device) {
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
  }
  long long deadline = -1;  // read the clock only once a write has to wait
  int err = 0;
  while (n > 0) {
    ssize_t w = fs.Write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (device && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (deadline < 0) deadline = MonotonicMs() + timeoutMs;
        long long left = deadline - MonotonicMs();
        if (left <= 0 || !WaitWritable(fd, static_cast<int>(std::min<long long>(left, 1000)))) {
          err = ETIMEDOUT;
          break;
        }
        continue;
      }
      err = errno;
      break;
    }
    if (w == 0) {
      err = device ? EIO : ENOSPC;  // a device that takes nothing is a device fault
      break;
    }
    data += w;
    n -= static_cast<size_t>(w);
    deadline = -1;  // progress: the next stall is timed afresh
  }
  if (device) {
    if (err == EPIPE) {
      timespec zero{0, 0};
      sigtimedwait(&pipeSet, nullptr, &zero);  // discard the pending SIGPIPE
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  return err;
}

int StartCommand(const std::string& command, OpenFile& f) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return kErrDeviceTimeout;
  if (fds[0] <= STDERR_FILENO) {
    // Its standard input must come from a descriptor above the three.
    int moved = fcntl(fds[0], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fds[0]);
    fds[0] = moved;
    if (moved < 0) {
      close(fds[1]);
      return kErrDeviceTimeout;
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGXFSZ})
    sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&attr, flags);
  std::string text = command;
  char sh[] = "sh", dashC[] = "-c";
  char* argv[] = {sh, dashC, text.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return kErrDeviceTimeout;
  }
  int fl = fcntl(fds[1], F_GETFL);
  if (fl >= 0) fcntl(fds[1], F_SETFL, fl | O_NONBLOCK);  // writes are timed (WriteAll)
  f.fd = fds[1];
  f.command = pid;
  return 0;
}

namespace {

// Reaps the command when it has ended; true then, with *status set.
bool Reaped(pid_t pid, int* status) {
  pid_t r;
  do {
    r = waitpid(pid, status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  return r == pid || (r < 0 && errno == ECHILD);
}

// Waits at most ms for the command to end (less when an end is asked for).
bool AwaitEnd(pid_t pid, int* status, int ms) {
  const long long until = MonotonicMs() + ms;
  while (!Reaped(pid, status)) {
    long long left = until - MonotonicMs();
    if (left <= 0 || !WaitWritable(-1, static_cast<int>(std::min<long long>(left, kReapPollMs))))
      return false;
  }
  return true;
}

}  // namespace

int EndCommand(const OpenFile& f, int timeoutMs) {
  close(f.fd);
  int status = 0;
  if (!f.stalled && AwaitEnd(f.command, &status, timeoutMs))
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : kErrDeviceTimeout;
  kill(-f.command, SIGTERM);
  kill(f.command, SIGTERM);
  const long long until = MonotonicMs() + kTermGraceMs;
  while (!Reaped(f.command, &status) && MonotonicMs() < until) usleep(kReapPollMs * 1000);
  kill(-f.command, SIGKILL);  // what the command started goes too
  if (!Reaped(f.command, &status)) {
    kill(f.command, SIGKILL);
    pid_t r;
    do {
      r = waitpid(f.command, &status, 0);
    } while (r < 0 && errno == EINTR);
  }
  return kErrDeviceTimeout;
}

}  // namespace ks
