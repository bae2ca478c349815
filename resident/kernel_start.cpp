// The kernel's start: the hand-over read, the terminal put in raw mode, the
// shell started in its pseudo-terminal.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/terminal_signals.h"
#include "resident/kernel.h"

namespace ks {

namespace {

bool ReadHandOver(Kernel& k) {
  std::string all;
  char buf[65536];
  lseek(k.ho.imageFd, 0, SEEK_SET);
  while (true) {
    ssize_t n = read(k.ho.imageFd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
  }
  close(k.ho.imageFd);
  k.ho.imageFd = -1;
  Unpacker u{all};
  std::string settings = u.Text();
  std::string image = u.Text();
  k.ho.socketPath = u.Text();
  k.ho.dataFile = u.Text();
  k.typedAhead = u.Text();
  if (!u.ok || !UnpackSettings(settings, k.set)) return false;
  k.swap.name[0] = k.set.swapName[0];
  k.swap.name[1] = k.set.swapName[1];
  ApplySettings(k, k.set);
  return StoreImage(k, image);
}

void CloseOnExec(int fd) {
  if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Nothing the program had open reaches the shell or a UI unasked (the data
// file lock's other descriptors among them).
void CloseOnExecAbove2() {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return;
  while (dirent* e = readdir(d)) {
    int fd = std::atoi(e->d_name);
    if (fd > 2 && fd != dirfd(d)) CloseOnExec(fd);
  }
  closedir(d);
}

bool StartShell(Kernel& k) {
  const char* sh = std::getenv("SHELL");
  k.shellPath = (sh && *sh) ? sh : "/bin/sh";
  tcsetattr(k.ho.slaveFd, TCSANOW, &k.original);
  winsize ws{};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) ioctl(k.ho.masterFd, TIOCSWINSZ, &ws);
  k.screen.Open(ws.ws_row > 0 ? ws.ws_row : 25, ws.ws_col > 0 ? ws.ws_col : 80);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    setsid();
    ioctl(k.ho.slaveFd, TIOCSCTTY, 0);
    dup2(k.ho.slaveFd, 0);
    dup2(k.ho.slaveFd, 1);
    dup2(k.ho.slaveFd, 2);
    if (k.ho.slaveFd > 2) close(k.ho.slaveFd);
    ResetSignalsForExec();
    execl(k.shellPath.c_str(), k.shellPath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  k.shell = pid;
  close(k.ho.slaveFd);
  k.ho.slaveFd = -1;
  return true;
}

int ClockRate() {
  // A test may run the tick clock fast (never slower than real time).
  const char* r = std::getenv("KESTRUNE_CLOCK_RATE");
  long v = r ? std::strtol(r, nullptr, 10) : 1;
  return v >= 1 && v <= 100000 ? static_cast<int>(v) : 1;
}

}  // namespace

int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int RunKernel(int argc, char** argv) {
  if (argc < 5) return 2;
  Kernel k;
  k.ho.imageFd = std::atoi(argv[0]);
  k.ho.lockFd = std::atoi(argv[1]);
  k.ho.listenFd = std::atoi(argv[2]);
  k.ho.masterFd = std::atoi(argv[3]);
  k.ho.slaveFd = std::atoi(argv[4]);
  CloseOnExecAbove2();
  prctl(PR_SET_NAME, "kestrune");
  k.clock.originNs = MonotonicNs();
  k.clock.rate = ClockRate();
  if (!ReadHandOver(k)) {
    std::fprintf(stderr, "kestrune: the resident image could not be taken over\n");
    return 1;
  }
  const char* tty = ttyname(STDIN_FILENO);
  k.terminalName = tty ? tty : "";

  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGCHLD, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH}) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  k.sigFd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);

  tcgetattr(STDIN_FILENO, &k.original);
  k.raw = k.original;
  cfmakeraw(&k.raw);
  if (!StartShell(k)) {
    std::fprintf(stderr, "kestrune: the shell could not be started\n");
    Unload(k);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &k.raw);
  int64_t tick = k.clock.TickAt(MonotonicNs());
  NoteActivity(k.wake, tick);
  StartQuiet(k.wake, tick, kQuietAfterFirstPopDown);
  TakeInput(k, std::exchange(k.typedAhead, std::string()));
  k.releaseDueNs = MonotonicNs() + kReleaseAfterNs;
  KernelLoop(k);
  return 0;
}

}  // namespace ks
