// Signal handlers of the terminal session. They only set flags, except the
// fatal ones, which restore the terminal and die by the same signal.
#include "platform/terminal_signals.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace ks {

namespace {

volatile sig_atomic_t gHangup = 0;
volatile sig_atomic_t gResize = 0;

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
int gSavedCount = 0;
bool gInstalled = false;
struct sigaction gIntSaved, gQuitSaved;

void OnEndRequest(int sig) {
  if (!gHangup) gHangup = sig;
}

void OnResize(int) { gResize = 1; }

void OnFatal(int sig) {
  if (gArmed) {
    gArmed = 0;
    ssize_t w = write(gFd, gRestore, gRestoreLen);
    (void)w;
    tcsetattr(gFd, TCSANOW, &gMode);
  }
  // SA_RESETHAND put the default action back: die by the same signal.
  raise(sig);
}

void Install(int sig, void (*fn)(int), int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  if (gSavedCount < 16) {
    gSaved[gSavedCount].sig = sig;
    sigaction(sig, &sa, &gSaved[gSavedCount].act);
    ++gSavedCount;
  }
}

}  // namespace

void InstallTerminalSignals(int fd, const std::string& restoreBytes, const termios& mode) {
  gFd = fd;
  gRestoreLen = restoreBytes.size() < sizeof gRestore ? restoreBytes.size() : sizeof gRestore;
  std::memcpy(gRestore, restoreBytes.data(), gRestoreLen);
  gMode = mode;
  gArmed = 1;
  if (gInstalled) return;
  gInstalled = true;
  gSavedCount = 0;
  for (int s : kNoted) Install(s, OnEndRequest, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
  for (int s : kFatal) Install(s, OnFatal, SA_RESETHAND | SA_NODEFER);
  for (int s : kIgnored) Install(s, SIG_IGN, 0);
}

void RemoveTerminalSignals() {
  gArmed = 0;
  if (!gInstalled) return;
  gInstalled = false;
  for (int i = 0; i < gSavedCount; ++i) sigaction(gSaved[i].sig, &gSaved[i].act, nullptr);
  gSavedCount = 0;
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
void NoteResize() { gResize = 1; }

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
  const int all[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE};
  for (int s : all) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace ks
