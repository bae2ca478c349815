// Signal handlers of the terminal session. They only set flags, except the
// fatal ones, which restore the terminal and die by the same signal.
#include "platform/terminal_signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace ks {

namespace {

volatile sig_atomic_t gHangup = 0;
volatile sig_atomic_t gResize = 0;
volatile sig_atomic_t gHolding = 0;  // the program has begun to end
int gWake[2] = {-1, -1};             // read end, write end

// What the fatal handler needs, prepared before any signal can arrive.
volatile sig_atomic_t gArmed = 0;
int gFd = -1;
char gRestore[512];
size_t gRestoreLen = 0;
termios gMode{};

const int kNoted[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
const int kFatal[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
const int kIgnored[] = {SIGTSTP, SIGTTIN, SIGTTOU};

struct Saved {
  int sig;
  struct sigaction act;
};
Saved gSaved[16];
volatile sig_atomic_t gSavedCount = 0;
bool gInstalled = false;
struct sigaction gIntSaved, gQuitSaved;

void Wake() {
  if (gWake[1] < 0) return;
  int saved = errno;
  char b = 1;
  ssize_t w = write(gWake[1], &b, 1);  // a full pipe already wakes the reader
  (void)w;
  errno = saved;
}

void OnEndRequest(int sig) {
  if (!gHangup) gHangup = sig;
  Wake();
}

void OnResize(int) {
  gResize = 1;
  Wake();
}

bool IsNoted(int sig) {
  for (int s : kNoted)
    if (s == sig) return true;
  return false;
}

void OnFatal(int sig, siginfo_t* info, void*) {
  EmergencyRestore();
  // The handler found at install time (default, or a sanitizer's report)
  // takes the signal from here. A fault returns to fault again, so that
  // handler sees the real fault; a sent signal is sent again.
  for (int i = 0; i < gSavedCount; ++i)
    if (gSaved[i].sig == sig) sigaction(sig, &gSaved[i].act, nullptr);
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void Install(int sig, void (*fn)(int), int flags, void (*info)(int, siginfo_t*, void*) = nullptr) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  if (info) {
    sa.sa_sigaction = info;
    flags |= SA_SIGINFO;
  } else {
    sa.sa_handler = fn;
  }
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  if (gSavedCount < 16) {
    gSaved[gSavedCount].sig = sig;
    sigaction(sig, &sa, &gSaved[gSavedCount].act);
    gSavedCount = gSavedCount + 1;
  }
}

}  // namespace

void EmergencyRestore() {
  if (!gArmed) return;
  gArmed = 0;
  ssize_t w = write(gFd, gRestore, gRestoreLen);
  (void)w;
  tcsetattr(gFd, TCSANOW, &gMode);
}

void InstallTerminalSignals(int fd, const std::string& restoreBytes, const termios& mode) {
  gFd = fd;
  gRestoreLen = restoreBytes.size() < sizeof gRestore ? restoreBytes.size() : sizeof gRestore;
  std::memcpy(gRestore, restoreBytes.data(), gRestoreLen);
  gMode = mode;
  gArmed = 1;
  if (gWake[0] < 0 && pipe2(gWake, O_NONBLOCK | O_CLOEXEC) != 0) gWake[0] = gWake[1] = -1;
#if defined(__SANITIZE_ADDRESS__)
  // A sanitizer's report ends the process without a signal or atexit.
  __sanitizer_set_death_callback(EmergencyRestore);
#endif
  if (gInstalled) return;
  gInstalled = true;
  gSavedCount = 0;
  for (int s : kNoted) Install(s, OnEndRequest, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
  for (int s : kFatal) Install(s, nullptr, SA_NODEFER, OnFatal);
  for (int s : kIgnored) Install(s, SIG_IGN, 0);
}

void RemoveTerminalSignals() {
  gArmed = 0;
  if (!gInstalled) return;
  gInstalled = false;
  for (int i = 0; i < gSavedCount; ++i)
    if (!(gHolding && IsNoted(gSaved[i].sig))) sigaction(gSaved[i].sig, &gSaved[i].act, nullptr);
  gSavedCount = 0;
}

void HoldEndRequests() {
  gHolding = 1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnEndRequest;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : kNoted) sigaction(s, &sa, nullptr);
}

int SignalWakeFd() { return gWake[0]; }

void DrainSignalWake() {
  if (gWake[0] < 0) return;
  char buf[64];
  while (read(gWake[0], buf, sizeof buf) > 0) {
  }
}

int PendingHangup() { return gHangup; }
void NoteHangup(int sig) {
  if (!gHangup) gHangup = sig;
}
void ClearHangup() { gHangup = 0; }

bool TakeResize() {
  if (!gResize) return false;
  gResize = 0;
  return true;
}

void IgnoreInterruptsForChild() {
  struct sigaction ign;
  std::memset(&ign, 0, sizeof ign);
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGINT, &ign, &gIntSaved);
  sigaction(SIGQUIT, &ign, &gQuitSaved);
}

void RestoreInterruptsAfterChild() {
  sigaction(SIGINT, &gIntSaved, nullptr);
  sigaction(SIGQUIT, &gQuitSaved, nullptr);
}

void ResetSignalsForExec() {
  const int all[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGXFSZ};
  for (int s : all) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace ks
