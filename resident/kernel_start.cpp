// The kernel's start: the hand-over read, the terminal put in raw mode, the
// shell started in its pseudo-terminal.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/terminal_signals.h"
#include "resident/kernel.h"

namespace ks {

namespace {

bool ReadHandOver(Kernel& k) {
  // Read straight into the heap, which is trimmed later: a buffer on the
  // stack would stay mapped below every frame for the kernel's life.
  std::string all;
  size_t got = 0;
  lseek(k.ho.imageFd, 0, SEEK_SET);
  while (true) {
    if (all.size() - got < 4096) all.resize(all.size() < 16384 ? 16384 : all.size() * 2);
    ssize_t n = read(k.ho.imageFd, all.data() + got, all.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  all.resize(got);
  close(k.ho.imageFd);
  k.ho.imageFd = -1;
  Unpacker u{all};
  std::string settings = u.Text();
  std::string image = u.Text();
  k.ho.socketPath = u.Text();
  k.ho.dataFile = u.Text();
  k.typedAhead = u.Text();
  k.terminalAlt = u.Number() != 0;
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
    // The descriptors are flagged, not closed, because the kernel goes on using them; the
    // directory's own is left to closedir.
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
  k.screen.Open(ws.ws_row > 0 ? ws.ws_row : 25, ws.ws_col > 0 ? ws.ws_col : 80, k.terminalAlt);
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

// The terminal's answer to a cursor position question, waited for a
// moment; whatever else arrives meanwhile is kept in other.
bool AskTerminalCursor(Kernel& k, std::string& other, int& row, int& col) {
  constexpr int64_t kWaitNs = 200'000'000;
  WriteTerminal(k, "\x1b[6n");
  std::string got;
  bool found = false;
  int64_t until = MonotonicNs() + kWaitNs;
  while (!found) {
    int64_t left = until - MonotonicNs();
    if (left <= 0) break;
    pollfd pf{STDIN_FILENO, POLLIN, 0};
    if (poll(&pf, 1, static_cast<int>(left / 1'000'000) + 1) <= 0) break;
    char buf[512];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    for (size_t esc = got.find("\x1b["); esc != std::string::npos; esc = got.find("\x1b[", esc + 1)) {
      if (size_t len = CursorReport(std::string_view(got).substr(esc), row, col)) {
        got.erase(esc, len);
        found = true;
        break;
      }
    }
  }
  other += got;
  return found;
}

// Where the terminal's cursor stands as the shell starts (below the output
// from before the program): the copy's cursor starts there. And whether
// the terminal keeps the main screen's saved cursor apart from one saved
// inside the alternate screen: a cursor saved there at another place
// must not come back with the main screen. Keys typed meanwhile go to the
// shell.
void LearnTerminalCursor(Kernel& k) {
  int row = 0, col = 0;
  // An answer that comes late is the kernel's own all the same, never
  // the shell's input.
  auto late = [&k](bool follow) {
    ++k.cursorAsks;
    k.cursorTries = 0;
    k.parsedAtAsk = follow ? k.screen.parsed : SIZE_MAX;  // else only taken out of the input
    k.cursorAskedNs = MonotonicNs();
  };
  if (!AskTerminalCursor(k, k.typedAhead, row, col)) return late(true);
  k.screen.PlaceCursor(row, col);
  int other = row == 1 ? 2 : 1;
  WriteTerminal(k, "\x1b[?1049h\x1b[" + std::to_string(other) + ";1H\x1b" "7\x1b[?1049l");
  int backRow = 0, backCol = 0;
  if (!AskTerminalCursor(k, k.typedAhead, backRow, backCol)) return late(false);
  k.cursorKept = backRow == row && backCol == col;
  if (!k.cursorKept) WriteTerminal(k, "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H");
}

// "250" gives 250; "0", "abc" and "200000" all fall back to 1.
int ClockRate() {
  // A test may run the tick clock fast (never slower than real time).
  const char* r = std::getenv("KESTRUNE_CLOCK_RATE");
  long v = r ? std::strtol(r, nullptr, 10) : 1;
  return v >= 1 && v <= 100000 ? static_cast<int>(v) : 1;
}

}  // namespace

int64_t MonotonicNs() {
  // The kernel's ticks count the time the machine slept (suspend) as well,
  // so the idle counter of a lid closed for an hour holds that hour.
  timespec t;
  clock_gettime(CLOCK_BOOTTIME, &t);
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
  // The program stored and synced the data file before it handed over: the
  // file is free while the program is down.
  GiveUpDataLock(k);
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

  k.modes.hasAltScreen = k.terminalAlt;
  tcgetattr(STDIN_FILENO, &k.original);
  k.raw = k.original;
  cfmakeraw(&k.raw);
  if (!StartShell(k)) {
    std::fprintf(stderr, "kestrune: the shell could not be started\n");
    Unload(k);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &k.raw);
  // Without an alternate screen the program's screen is still on the
  // terminal: the shell starts on a clear one, as its copy does.
  // Counted from the start, not from the terminal's answer below.
  k.releaseDueNs = MonotonicNs() + kReleaseAfterNs;
  if (!k.terminalAlt) WriteTerminal(k, "\x1b[0m\x1b[H\x1b[2J");
  else LearnTerminalCursor(k);
  int64_t tick = k.clock.TickAt(MonotonicNs());
  NoteActivity(k.wake, tick);
  StartQuiet(k.wake, tick, kQuietAfterFirstPopDown);
  TakeInput(k, std::exchange(k.typedAhead, std::string()));
  KernelLoop(k);
  return 0;
}

}  // namespace ks
