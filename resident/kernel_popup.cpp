// Pop-up, pop-down, unload and the end after a hang-up: the kernel's
// transitions, and the image kept in memory or in the swap files.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/data_lock.h"
#include "platform/terminal_cells.h"
#include "platform/terminal_signals.h"
#include "resident/jobs.h"
#include "resident/kernel.h"

namespace ks {

namespace {

constexpr int kTextVideoMode = 3;

void EndShell(Kernel& k) {
  if (k.shell <= 0) return;
  kill(-k.shell, SIGHUP);
  kill(-k.shell, SIGCONT);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(k.shell, nullptr, WNOHANG) == k.shell) {
      k.shell = -1;
      return;
    }
    usleep(10'000);
  }
  kill(-k.shell, SIGKILL);
  waitpid(k.shell, nullptr, 0);
  k.shell = -1;
}

[[noreturn]] void Finish(Kernel& k, int status) {
  EndShell(k);
  tcsetattr(STDIN_FILENO, TCSANOW, &k.original);
  if (k.shellEndedUp && !k.hangup) WriteTerminal(k, std::string("\r") + kShellEndedText + "\r\n");
  if (!k.ho.socketPath.empty()) unlink(k.ho.socketPath.c_str());
  ReleaseSwapFiles(k.swap);
  StopRingWaiter(k.ringWaiter);
  k.modems.CloseAll();
  if (k.ho.lockFd >= 0) close(k.ho.lockFd);
  std::_Exit(status);
}

}  // namespace

bool StoreImage(Kernel& k, const std::string& bytes) {
  if (!k.set.diskSwap) {
    k.image = bytes;
    return true;
  }
  k.image.clear();
  return WriteSwapImage(k.swap, bytes) == 0;
}

bool LoadImage(Kernel& k, std::string& bytes) {
  if (!k.set.diskSwap) {
    bytes = k.image;
    return true;
  }
  return ReadSwapImage(k.swap, bytes) == 0;
}

void ApplySettings(Kernel& k, const KernelSettings& s) {
  std::string names[2] = {k.set.swapName[0], k.set.swapName[1]};
  bool disk = k.set.diskSwap;
  k.set = s;
  if (k.image.empty() && k.swap.current >= 0) {  // the medium stays what it was
    k.set.diskSwap = disk;
    k.set.swapName[0] = names[0];
    k.set.swapName[1] = names[1];
  }
  k.wake.idleLimit = s.idleLimit;
  StopRingWaiter(k.ringWaiter);
  k.modems.CloseAll();
  for (bool& w : k.watched) w = false;
  k.wake.ringWatched = false;
  if (s.ringPort >= 1 && s.ringPort <= 4) {
    int fd = OpenModemLines(SerialDevice(s.ringPort, [](const std::string& n) {
      const char* v = std::getenv(n.c_str());
      return v ? std::string(v) : std::string();
    }));
    if (fd >= 0) {
      k.modems.Watch(s.ringPort, fd);
      k.watched[s.ringPort] = true;
      // Read each tick only when the line cannot be waited on.
      k.wake.ringWatched = !StartRingWaiter(k.ringWaiter, k.modems, s.ringPort);
    }
  }
}

// A terminal too small for the program: the notice goes over the shell's
// screen and the program stays down.
bool RefusedForSize(Kernel& k) {
  winsize ws{};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  if (TerminalFits(ws.ws_row, ws.ws_col)) return false;
  k.screen.Drain();
  // Over the main screen the notice goes to the alternate screen, which
  // leaves the main screen as it is.
  bool enter = !k.sizeNotice && k.terminalAlt && !k.modes.altScreen;  // once, not again over itself
  if (!k.sizeNotice) k.noticeAlt = enter;
  WriteTerminal(k, std::string(enter ? "\x1b[?1049h" : "") + "\x1b[H\x1b[0m" + TooSmallNotice() +
                       "\x1b[K\r\n" + TerminalSizeLine(ws.ws_row, ws.ws_col) + "\x1b[K");
  k.sizeNotice = true;
  return true;
}

void PopUp(Kernel& k, int reason, int status) {
  k.pendingReason = 0;
  if (RefusedForSize(k)) return;
  ClearSizeNotice(k);  // the window has grown since
  if (!TakeDataLock(k)) {
    // Another run has the data file (a quiet run, most likely for a moment).
    int64_t now = MonotonicNs();
    k.lockWaitReason = reason;
    k.lockWaitUntilNs = now + int64_t{kDataLockWaitMs} * 1'000'000;
    k.lockRetryNs = now + int64_t{kDataLockRetryMs} * 1'000'000;
    return;
  }
  std::string image;
  if (!LoadImage(k, image)) {  // no image to carry on from: stay down
    GiveUpDataLock(k);
    return;
  }
  k.screen.Drain();
  // The program draws in the terminal's alternate screen: over the shell's
  // main screen the terminal keeps that screen, its history and its reflow
  // itself, and the pop-down gives it back the shell's modes, wrap and pen
  // of this moment, then the output held since. Over the shell's own
  // alternate screen, which the program's leaves, that state is the copy's
  // whole screen. A terminal without an alternate screen is painted from
  // the copy at the pop-down.
  k.holding = k.terminalAlt;
  k.resume.clear();
  k.resizedUp = false;
  k.resumeOverAlt = k.modes.altScreen;
  if (k.holding && k.modes.altScreen) {
    k.resume = k.screen.Repaint(k.modes);
  } else if (k.holding) {
    // A terminal that keeps one saved cursor for the main screen and for
    // what is saved inside the alternate one gets it put back where the
    // copy has it; any other puts back its own (also where a change of
    // the window's size moved its lines).
    k.resume = k.screen.ResumeBytes(k.modes, !k.cursorKept);
  }
  k.heldOutput.Clear();
  k.uiRestore.clear();
  k.screen.SetPoppedUp(true);
  k.screen.answerFd = k.ho.masterFd;
  // Plain modes for the program. Out of the alternate screen it is the
  // main screen's own cursor, which the repaint's return to the alternate
  // screen saves for the shell; origin mode's reset homes the cursor.
  WriteTerminal(k, PlainModesBytes(k.modes) +
                       (k.modes.originMode && !k.modes.altScreen ? k.screen.CursorBytes(k.modes) : std::string()));
  tcsetattr(STDIN_FILENO, TCSADRAIN, &k.original);
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &k.raw);
    k.screen.SetPoppedUp(false);
    GiveUpDataLock(k);
    return;
  }
  std::string lockArg = std::to_string(k.ho.lockFd == kUiSocketFd ? -1 : k.ho.lockFd);
  pid_t pid = fork();
  if (pid == 0) {
    if (sv[1] == kUiSocketFd) fcntl(sv[1], F_SETFD, 0);
    else dup2(sv[1], kUiSocketFd);
    // The UI works under the kernel's lock: it shares the locked file.
    if (k.ho.lockFd >= 0 && k.ho.lockFd != kUiSocketFd) fcntl(k.ho.lockFd, F_SETFD, 0);
    ResetSignalsForExec();
    const char* argv[] = {"kestrune", kUiMode, lockArg.c_str(), nullptr};
    execv("/proc/self/exe", const_cast<char* const*>(argv));
    _exit(127);
  }
  close(sv[1]);
  if (pid < 0) {
    close(sv[0]);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &k.raw);
    k.screen.SetPoppedUp(false);
    GiveUpDataLock(k);
    return;
  }
  k.ui = pid;
  k.uiSock = sv[0];
  k.up = true;
  k.uiPoppedDown = false;
  k.unloadAsked = false;
  std::string body;
  PutNumber(body, kTextVideoMode);
  PutNumber(body, reason);
  PutNumber(body, status);
  PutText(body, image);
  SendMessage(k.uiSock, kMsgPopUp, body);
}

void HandleUiMessage(Kernel& k) {
  char type = 0;
  std::string body;
  int passed = -1;
  if (!ReadMessage(k.uiSock, type, body, 2000, &passed)) {
    if (passed >= 0) close(passed);
    close(k.uiSock);
    k.uiSock = -1;
    return;
  }
  switch (type) {
    case kMsgPopDown: {
      Unpacker u{body};
      std::string settings = u.Text();
      std::string image = u.Text();
      std::string typed = u.Text();
      KernelSettings s;
      if (u.ok && UnpackSettings(settings, s)) {
        ApplySettings(k, s);
        k.uiPoppedDown = StoreImage(k, image);
        k.typedAhead = typed;
      }
      // The lock on the file the UI's last store made: the kernel keeps it.
      if (passed >= 0) {
        if (k.ho.lockFd >= 0) close(k.ho.lockFd);
        k.ho.lockFd = passed;
        passed = -1;
      }
      break;
    }
    case kMsgTerminalBack:
      k.uiRestore = body;
      break;
    case kMsgAskUnload: {
      // A shell that has ended leaves no job behind.
      pid_t fg = k.shellGone ? -1 : tcgetpgrp(k.ho.masterFd);
      bool can = k.shellGone || (k.shell > 0 && NoJobInShell(k.shell, fg, ReadProcessTable()));
      SendMessage(k.uiSock, kMsgUnloadAnswer, can ? "1" : "0");
      break;
    }
    case kMsgUnload:
      k.unloadAsked = true;
      break;
    default:
      break;
  }
  if (passed >= 0) close(passed);
}

void UiEnded(Kernel& k, int waitStatus) {
  // What the UI sent before it ended is read first.
  while (k.uiSock >= 0) HandleUiMessage(k);
  k.ui = -1;
  k.up = false;
  bool clean = WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
  if (k.hangup) return;
  if (k.unloadAsked && clean) Unload(k);
  // A pop-down, or a UI that died: the shell's screen comes back either way,
  // and the program stays resident with the newest image it has. The data
  // file is free for every other run until the next pop-up.
  GiveUpDataLock(k);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &k.raw);
  // A UI that was killed gave the terminal nothing back: its own bytes for
  // that come first (given twice they change nothing).
  std::string back = WIFEXITED(waitStatus) ? std::string() : k.uiRestore;
  bool mainScreen = !k.modes.altScreen;
  if (k.holding && !k.heldOutput.overflow)
    back += k.resume + k.heldOutput.TakeForTerminal();
  else if (k.holding && !k.resume.empty() && !k.resumeOverAlt && mainScreen)
    back += k.screen.RepaintAfterFlood(k.modes);  // a flood has filled the copy
  else
    back += k.screen.Repaint(k.modes);
  WriteTerminal(k, back);
  if (k.holding && k.resizedUp && mainScreen && !k.cursorKept) AskCursor(k, 2);
  k.holding = false;
  std::string().swap(k.resume);
  k.heldOutput.Clear();
  k.screen.SetPoppedUp(false);
  k.screen.answerFd = -1;
  int64_t tick = k.clock.TickAt(MonotonicNs());
  NoteActivity(k.wake, tick);
  StartQuiet(k.wake, tick, kQuietAfterPopDown);
  k.held.clear();
  k.releaseDueNs = MonotonicNs() + kReleaseAfterNs;
  // Keys typed behind the pop-down reach the shell ahead of later ones.
  TakeInput(k, std::exchange(k.typedAhead, std::string()));
}

void ClearSizeNotice(Kernel& k) {
  if (!k.sizeNotice || k.up) return;
  k.sizeNotice = false;
  // Leaving the alternate screen gives back the cursor and pen it saved.
  WriteTerminal(k, k.noticeAlt ? std::string("\x1b[?1049l") : k.screen.Repaint(k.modes));
}

void Unload(Kernel& k) { Finish(k, 0); }

void EndAfterHangup(Kernel& k) {
  // The terminal is gone: a UI still up stores what it holds and ends.
  if (k.ui > 0) {
    kill(k.ui, SIGHUP);
    for (int i = 0; i < 1000 && k.ui > 0; ++i) {
      if (waitpid(k.ui, nullptr, WNOHANG) == k.ui) k.ui = -1;
      else usleep(10'000);
    }
    if (k.ui > 0) {
      kill(k.ui, SIGKILL);
      waitpid(k.ui, nullptr, 0);
    }
  }
  Finish(k, 0);
}

}  // namespace ks
