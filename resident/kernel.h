// The resident kernel: the process that stands between the user's terminal
// and the shell's pseudo-terminal while the program is popped down, and
// starts a UI process on the terminal at every pop-up.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "resident/held_output.h"
#include "resident/image.h"
#include "resident/output_modes.h"
#include "resident/ring_waiter.h"
#include "resident/serial_ports.h"
#include "resident/shell_screen.h"
#include "resident/swap_files.h"
#include "resident/wake.h"

namespace ks {

// Command-line words of the two hidden modes of the executable.
inline constexpr const char* kKernelMode = "--resident-kernel";
inline constexpr const char* kUiMode = "--resident-ui";
// The file descriptor a UI process finds its socket to the kernel on.
inline constexpr int kUiSocketFd = 3;

// What the program hands the kernel when it goes resident: descriptors that
// stay open across the re-execution, and the first image.
struct HandOver {
  int imageFd = -1;     // the settings and image (a memory file)
  int lockFd = -1;      // the data file's lock while the program is up (the UI shares it); -1 while down
  int listenFd = -1;    // the presence socket
  int masterFd = -1, slaveFd = -1;  // the shell's pseudo-terminal
  std::string socketPath;
  std::string dataFile;
};

// The kernel mode's entry (argv after the mode word); returns the exit status.
int RunKernel(int argc, char** argv);

struct Kernel {
  HandOver ho;
  KernelSettings set;
  std::string image;           // the memory medium (empty with swap files)
  SwapPair swap;
  std::string terminalName;
  bool terminalAlt = true;     // the terminal has an alternate screen
  std::string shellPath;

  termios original{};          // the terminal's modes as the user had them
  termios raw{};
  int sigFd = -1;
  pid_t shell = -1;
  bool shellGone = false;

  bool up = false;             // a UI process owns the terminal
  pid_t ui = -1;
  int uiSock = -1;
  bool uiPoppedDown = false;   // the UI handed back its image
  bool unloadAsked = false;
  bool hangup = false;

  // Pop-up waiting for the shell's output to reach a sequence boundary.
  int pendingReason = 0;
  int64_t pendingUntilNs = 0;
  // Pop-up waiting for another run to give the data file back.
  int lockWaitReason = 0;
  int64_t lockWaitUntilNs = 0, lockRetryNs = 0;

  TickClock clock;
  WakeState wake;
  SerialModems modems;
  bool watched[5] = {};
  RingWaiter ringWaiter;       // sleeps until the watched line rings
  bool shellWrote = false;      // the last loop turn read shell output (the copy waits)
  int64_t lastRingTick = -1;   // the tick whose ring check ran (a line read each tick)

  std::string held;            // input that may still become the hot key
  std::string typedAhead;      // what the UI read and did not use, for the shell
  bool inPaste = false;        // between the terminal's paste brackets
  int64_t heldSinceNs = 0;
  int64_t cprAskedNs = 0;

  OutputModes modes;
  ShellScreen screen;
  // While up over a terminal with an alternate screen (the program draws
  // there): the bytes that give the terminal the shell's state of the
  // pop-up back once the UI has left it, and the shell's output since.
  bool holding = false;
  std::string resume;
  bool resumeOverAlt = false;  // the pop-up came over the shell's alternate screen
  bool resizedUp = false;      // the window changed size while up
  // The terminal gives the main screen's cursor back as it was when it
  // leaves the alternate screen, whatever was saved inside that screen
  // (some keep one saved cursor for both).
  bool cursorKept = true;
  HeldOutput heldOutput;
  // The bytes with which the UI gives the terminal back, for a UI that
  // ends without doing so.
  std::string uiRestore;
  bool shellEndedUp = false;   // the shell ended while the program was up
  // The kernel's own question for the terminal's cursor (after a resize,
  // where a terminal may move its lines): the copy's cursor follows the
  // answer when no output came between.
  int cursorAsks = 0;          // questions sent, not yet answered
  int cursorTries = 0;
  size_t parsedAtAsk = 0;
  int64_t cursorAskedNs = 0;
  std::unique_ptr<char[]> shellRead;  // what one read of the shell's output takes
  // A notice is over the shell's screen (a terminal too small for the
  // program, a data file in use): the next key or resize paints it back.
  bool sizeNotice = false;
  bool noticeAlt = false;      // the notice is in the terminal's alternate screen
  // When the pages start-up or a pop-up and pop-down used are given back,
  // once the shell has been left alone a moment (-1: not due).
  int64_t releaseDueNs = -1;
  // The shell or the terminal had something for the kernel since that
  // release (a command's output, a flood, keys, a resize): what it
  // brought back goes again once they have been left alone a while.
  bool usedSinceRelease = false;
  int64_t lastUseNs = 0;
  bool releasePages = false;   // the next wait starts with the program's pages given back
};

// Pieces of the kernel (kernel_*.cpp).
// The kernel's clock in ns: CLOCK_BOOTTIME, which counts suspend, read
// through the C library's clock_gettime (a preloaded stand-in sees it).
int64_t MonotonicNs();
// The memory start-up or the last pop-up and pop-down used is given back
// this long after it, when the shell has been quiet for a poll's timeout.
inline constexpr int64_t kReleaseAfterNs = 300'000'000;
// And what use while down brought back, this long after the last of it.
inline constexpr int64_t kReleaseAfterUseNs = 1'000'000'000;
void WriteTerminal(Kernel& k, const std::string& bytes);
void ApplySettings(Kernel& k, const KernelSettings& s);
void RequestPopUp(Kernel& k, int reason);
void PopUp(Kernel& k, int reason, int status);
// Paints the shell's screen back over the too-small notice, if it shows.
void ClearSizeNotice(Kernel& k);
void UiEnded(Kernel& k, int waitStatus);
void HandleUiMessage(Kernel& k);
void Unload(Kernel& k);
// The data file's lock (kernel_lock.cpp). Taken before each pop-up, on the
// file the name stands for; true when held. While another run holds it the
// pop-up waits (PopUp starts the wait, the loop retries), up to
// kDataLockWaitMs, then stays down with a notice naming that run.
bool TakeDataLock(Kernel& k);
// Given back once the program is down: the UI has stored and synced the
// data file before it handed its image over, and ended.
void GiveUpDataLock(Kernel& k);
// A retry of the waiting pop-up when its time has come.
void RetryLockWait(Kernel& k, int64_t now);
// A pop-up is under way or waiting: no other may start.
inline bool PopUpBusy(const Kernel& k) { return k.up || k.pendingReason || k.lockWaitReason; }
void EndAfterHangup(Kernel& k);
void KernelLoop(Kernel& k);
// Input for the shell, as if the terminal had just sent it.
void TakeInput(Kernel& k, std::string_view bytes);
// Asks the terminal where its cursor is, for the copy (tries tries more
// times when output comes between).
void AskCursor(Kernel& k, int tries);
bool StoreImage(Kernel& k, const std::string& bytes);
bool LoadImage(Kernel& k, std::string& bytes);

}  // namespace ks
