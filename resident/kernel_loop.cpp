// The kernel's poll loop: the terminal's input to the shell (less the hot
// key), the shell's output to the terminal and the screen copy, signals,
// the presence socket, the UI's socket and the wake-up deadlines.
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/program_pages.h"
#include "resident/jobs.h"
#include "resident/kernel.h"
#include "resident/presence.h"

namespace ks {

namespace {

constexpr int64_t kHoldNs = 20'000'000;         // a possible hot-key prefix waits this long
constexpr int64_t kCprWaitNs = 2'000'000'000;   // a cursor report is expected this long
constexpr int64_t kGiveBackNs = 100'000'000;    // a drained queue is kept this long for more
constexpr size_t kQueueLimit = 1u << 20;         // output waiting for the screen copy
constexpr size_t kFeedStep = 64 * 1024;
constexpr size_t kQuietStep = 4 * 1024;
constexpr size_t kReadSize = 64 * 1024;          // shell output read at once
constexpr int kBusyTicks = 9;

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd pf{fd, POLLOUT, 0};
      poll(&pf, 1, 100);
      continue;
    }
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

int64_t Tick(const Kernel& k) { return k.clock.TickAt(MonotonicNs()); }

bool CprExpected(const Kernel& k, int64_t now) {
  return (k.modes.cprQueries > 0 && now - k.cprAskedNs < kCprWaitNs) ||
         (k.cursorAsks > 0 && now - k.cursorAskedNs < kCprWaitNs);
}

// The answer to the kernel's own question: the copy's cursor goes there
// when no output was parsed since it was asked.
void CursorAnswered(Kernel& k, std::string_view report) {
  --k.cursorAsks;
  int row = 0, col = 0;
  if (!CursorReport(report, row, col)) return;
  if (k.screen.Queued() == 0 && k.screen.parsed == k.parsedAtAsk && !k.up && !k.modes.altScreen &&
      !k.modes.originMode) {
    k.screen.PlaceCursor(row, col);
    k.cursorTries = 0;
  } else if (k.cursorTries > 0) {
    AskCursor(k, k.cursorTries - 1);
  }
}

bool IsCursorReport(std::string_view s) { return s.size() >= 6 && s[1] == '[' && s.back() == 'R'; }

// Passes the held input on, except a hot key, which pops the program up.
void ProcessHeld(Kernel& k, bool timedOut) {
  int64_t now = MonotonicNs();
  // During a quiet countdown the hot key is still recognised, so that it is
  // swallowed rather than reaching the shell as text; it only pops up after.
  bool live = !HotKeyEmpty(k.set.hotKey);
  bool quiet = Quiet(k.wake, k.clock.TickAt(now));
  std::string out;
  size_t i = 0;
  while (i < k.held.size()) {
    TermKey key;
    std::string_view rest(k.held.data() + i, k.held.size() - i);
    InputScan r = ScanInput(rest, CprExpected(k, now), key);
    if (r == InputScan::Prefix) {
      // Without a live hot key nothing needs to wait.
      if (!timedOut && live) break;
      out.append(rest);
      i = k.held.size();
      break;
    }
    if (r == InputScan::Other) PasteMarker(rest.substr(0, key.len), k.inPaste);
    if (r == InputScan::Key && live && !k.inPaste && HotKeyMatches(k.set.hotKey, key)) {
      if (quiet) {
        i += key.len;
        continue;
      }
      WriteAll(k.ho.masterFd, out.data(), out.size());
      k.held.clear();  // the hot key goes, with whatever was typed after it
      RequestPopUp(k, kReasonHotKey);
      return;
    }
    if (r == InputScan::Other && IsCursorReport(rest.substr(0, key.len)) && k.cursorAsks > 0 &&
        k.modes.cprQueries == 0) {
      CursorAnswered(k, rest.substr(0, key.len));
      i += key.len;
      continue;
    }
    if (r == InputScan::Other && IsCursorReport(rest.substr(0, key.len)) && k.modes.cprQueries > 0)
      --k.modes.cprQueries;
    out.append(rest.substr(0, key.len));
    i += key.len;
  }
  k.held.erase(0, i);
  if (!k.held.empty() && i > 0) k.heldSinceNs = now;
  WriteAll(k.ho.masterFd, out.data(), out.size());
}

void TerminalInput(Kernel& k) {
  char buf[4096];
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    k.hangup = true;
    return;
  }
  TakeInput(k, std::string_view(buf, static_cast<size_t>(n)));
}

void ShellOutput(Kernel& k) {
  // One read takes what the pseudo-terminal has waiting, and goes on to the
  // terminal at once: gathering more first would leave the terminal idle
  // while the shell refills, and the shell blocked while a large write drains.
  // The buffer is the kernel's own, made at the first output after each
  // release of memory: as static or thread storage every run of the
  // program would zero it at its start, and a flood would leave it mapped.
  if (!k.shellRead) k.shellRead.reset(new char[kReadSize]);
  char* buf = k.shellRead.get();
  ssize_t n = read(k.ho.masterFd, buf, kReadSize);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    k.shellGone = true;  // the shell and everything in its session ended
    k.shellEndedUp = k.shellEndedUp || k.up;
    return;
  }
  auto len = static_cast<size_t>(n);
  if (k.sizeNotice && !k.up) ClearSizeNotice(k);  // the shell's screen first
  const char* rest = buf;
  if (k.pendingReason && !k.up) {
    // A pop-up waits for the end of the sequence being written: the
    // terminal gets no more than that, and the pop-up's state is the one
    // there; the rest is output while up.
    size_t forward = TrackToBoundary(k.modes, buf, len);
    WriteAll(STDOUT_FILENO, buf, forward);
    k.screen.Queue(buf, forward);
    if (k.modes.AtBoundary()) PopUp(k, k.pendingReason, 0);
    rest = buf + forward;
    len -= forward;
  }
  int queries = k.modes.cprQueries;
  if (!k.up) WriteAll(STDOUT_FILENO, rest, len);  // the terminal first; the followers after
  else if (k.holding) k.heldOutput.Add(rest, len);
  TrackOutput(k.modes, rest, len);
  if (k.modes.cprQueries > queries) k.cprAskedNs = MonotonicNs();
  k.screen.Queue(rest, len);
}

// Bounded work for the screen copy: output that a later clear of the
// screen or later lines make irrelevant is passed over, then the parser
// gets one small step, so that output arriving meanwhile
// waits little; a full queue gets a larger step.
void CatchUp(Kernel& k) {
  k.screen.SkipToLastClear();
  k.screen.SkipPlainLines(!k.modes.scrollTop && !k.modes.scrollBottom && !k.modes.originMode);
  k.screen.Feed(k.screen.Queued() >= kQueueLimit ? kFeedStep : kQuietStep);
}

void Signals(Kernel& k) {
  signalfd_siginfo si;
  while (read(k.sigFd, &si, sizeof si) == static_cast<ssize_t>(sizeof si)) {
    switch (si.ssi_signo) {
      case SIGCHLD: {
        int status = 0;
        pid_t pid;
        while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
          if (pid == k.shell) {
            k.shellGone = true;
            k.shellEndedUp = k.shellEndedUp || k.up;
            k.shell = -1;
          } else if (pid == k.ui) {
            UiEnded(k, status);
          }
        }
        break;
      }
      case SIGWINCH: {
        winsize ws{};
        if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) {
          ioctl(k.ho.masterFd, TIOCSWINSZ, &ws);
          k.screen.Resize(ws.ws_row, ws.ws_col);
          ClearSizeNotice(k);
          if (k.up) k.resizedUp = true;
          else if (!k.cursorKept) AskCursor(k, 2);
        }
        break;
      }
      case SIGINT:
      case SIGQUIT:
        // Typed at the terminal in the moment a UI hands it back (not yet
        // raw again): the key is the shell's, not an end request.
        if (si.ssi_code == SI_KERNEL) {
          char c = static_cast<char>(k.original.c_cc[si.ssi_signo == SIGINT ? VINTR : VQUIT]);
          if (!k.up) TakeInput(k, std::string_view(&c, 1));
          else if (k.uiPoppedDown) k.typedAhead += c;  // behind what the UI read
          break;
        }
        k.hangup = true;
        break;
      default:
        k.hangup = true;  // hang-up or a request to end
        break;
    }
  }
}

void Deadlines(Kernel& k) {
  int64_t now = MonotonicNs();
  if (!k.held.empty() && now - k.heldSinceNs >= kHoldNs) ProcessHeld(k, true);
  if (k.up) return;
  if (k.lockWaitReason) return RetryLockWait(k, now);
  if (k.pendingReason) {
    if (now >= k.pendingUntilNs) {
      WriteTerminal(k, "\x18");  // the half-written sequence is cut off
      k.modes.st = OutputModes::St::Ground;
      PopUp(k, k.pendingReason, 0);
    }
    return;
  }
  int64_t tick = k.clock.TickAt(now);
  if (IdleDue(k.wake, tick)) {
    NoteActivity(k.wake, tick);
    RequestPopUp(k, kReasonIdle);
    return;
  }
  if (k.wake.ringWatched && !Quiet(k.wake, tick) && tick != k.lastRingTick) {
    k.lastRingTick = tick;
    int port = RingCheck(k.modems, k.watched);
    if (port) {
      StartQuiet(k.wake, tick, kQuietAfterRing);
      RequestPopUp(k, port);
    }
  }
}

// The ring waiter woke the loop: a ring pops the program up as the tick's
// ring check would; a line that cannot be waited on is read each tick from now.
void RingWoken(Kernel& k) {
  RingEvent e = TakeRingEvent(k.ringWaiter);
  if (e == RingEvent::None) return;
  if (e == RingEvent::Unsupported) {
    StopRingWaiter(k.ringWaiter);
    k.wake.ringWatched = true;
    return;
  }
  int port = RingWokenPort(k.modems, k.watched, k.wake, Tick(k), PopUpBusy(k));
  if (port) RequestPopUp(k, port);
}

// What start-up, a pop-up or a pop-down left mapped or allocated and the
// relay does not use goes back to the system while the program waits: the
// heap now, the program's pages as the next wait begins.
void ReleaseMemory(Kernel& k) {
  k.releaseDueNs = -1;
  k.usedSinceRelease = false;
  k.shellRead.reset();
  malloc_trim(0);
  k.releasePages = true;
}

// The next release of memory (-1: none due).
int64_t ReleaseDueNs(const Kernel& k) {
  if (k.up) return -1;
  if (k.releaseDueNs >= 0) return k.releaseDueNs;
  return k.usedSinceRelease ? k.lastUseNs + kReleaseAfterUseNs : -1;
}

// Something came while down after the last release (what start-up or a
// pop-down touched goes at their own release).
void NoteUse(Kernel& k) {
  if (PopUpBusy(k) || k.releaseDueNs >= 0) return;
  k.usedSinceRelease = true;
  k.lastUseNs = MonotonicNs();
}

int TimeoutMs(const Kernel& k) {
  int64_t now = MonotonicNs();
  int64_t due = -1;
  auto take = [&](int64_t at) {
    if (at >= 0 && (due < 0 || at < due)) due = at;
  };
  if (!k.held.empty()) take(k.heldSinceNs + kHoldNs);
  if (!k.up) {
    if (k.pendingReason) take(k.pendingUntilNs);
    if (k.lockWaitReason) take(k.lockRetryNs);
    int64_t tick = k.clock.TickAt(now);
    int64_t next = NextDueTick(k.wake, tick);
    if (next >= 0) take(k.clock.NsOfTick(next));
  }
  // The screen copy catches up once the shell has been quiet a moment, so
  // that a flood is forwarded without the parser in between.
  if (k.screen.Queued()) return k.shellWrote ? 1 : 0;
  if (k.screen.HoldsMemory()) take(now + kGiveBackNs);
  take(ReleaseDueNs(k));
  if (due < 0) return -1;
  int64_t ms = (due - now + 999'999) / 1'000'000;
  return ms < 0 ? 0 : static_cast<int>(ms > 60'000 ? 60'000 : ms);
}

}  // namespace

void WriteTerminal(Kernel& k, const std::string& bytes) {
  (void)k;
  WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void TakeInput(Kernel& k, std::string_view bytes) {
  if (bytes.empty()) return;
  NoteActivity(k.wake, Tick(k));
  ClearSizeNotice(k);
  if (k.held.empty()) k.heldSinceNs = MonotonicNs();
  k.held.append(bytes);
  ProcessHeld(k, false);
}

void AskCursor(Kernel& k, int tries) {
  // Not inside the shell's own sequence, nor beside its own question.
  if (k.up || k.modes.altScreen || !k.modes.AtBoundary() || k.modes.cprQueries > 0 || k.cursorAsks > 0) return;
  k.screen.Drain();
  k.parsedAtAsk = k.screen.parsed;
  k.cursorTries = tries;
  ++k.cursorAsks;
  k.cursorAskedNs = MonotonicNs();
  WriteTerminal(k, "\x1b[6n");
}

void RequestPopUp(Kernel& k, int reason) {
  if (PopUpBusy(k)) return;
  if (k.modes.AtBoundary()) {
    PopUp(k, reason, 0);
    return;
  }
  // The shell is writing a sequence: the terminal gets the rest of it first.
  k.pendingReason = reason;
  k.pendingUntilNs = k.clock.NsOfTick(k.clock.TickAt(MonotonicNs()) + kBusyTicks);
}

void KernelLoop(Kernel& k) {
  while (true) {
    if (k.hangup) EndAfterHangup(k);
    if (k.shellGone && !k.up) Unload(k);
    pollfd fds[7];
    int n = 0;
    int iSig = n;
    fds[n++] = {k.sigFd, POLLIN, 0};
    int iListen = n;
    fds[n++] = {k.ho.listenFd, POLLIN, 0};
    int iTerm = -1, iPty = -1, iUi = -1, iRing = -1;
    if (!PopUpBusy(k)) {
      iTerm = n;
      fds[n++] = {STDIN_FILENO, POLLIN, 0};
    }
    // A full queue for the screen copy is worked off before more output is
    // read: runs of text lines are passed over, so that the forwarding goes
    // on at once; only output the copy cannot pass over waits for the parser.
    if (k.screen.Queued() >= kQueueLimit) CatchUp(k);
    if (!k.shellGone && k.screen.Queued() < kQueueLimit) {
      iPty = n;
      fds[n++] = {k.ho.masterFd, POLLIN, 0};
    }
    if (k.uiSock >= 0) {
      iUi = n;
      fds[n++] = {k.uiSock, POLLIN, 0};
    }
    if (RingWaiterRunning(k.ringWaiter)) {
      iRing = n;
      fds[n++] = {k.ringWaiter.eventFd, POLLIN, 0};
    }
    bool drained = !k.screen.Queued();
    const int timeout = TimeoutMs(k);
    int r = std::exchange(k.releasePages, false) ? ReleaseProgramPagesAndPoll(fds, static_cast<nfds_t>(n), timeout)
                                                 : poll(fds, static_cast<nfds_t>(n), timeout);
    if (r < 0 && errno != EINTR) break;
    k.shellWrote = false;
    if (r <= 0) {
      // A flood's queue is given back once the shell has been quiet a
      // while with nothing left to feed: not between two bursts of a flood.
      // What else the flood brought goes with it.
      if (drained && k.screen.GiveBack() && !PopUpBusy(k) && k.releaseDueNs < 0) ReleaseMemory(k);
      const int64_t release = ReleaseDueNs(k);
      if (drained && release >= 0 && MonotonicNs() >= release) ReleaseMemory(k);
      if (k.screen.Queued()) CatchUp(k);
      Deadlines(k);
      continue;
    }
    // The UI's pop-down reaches the kernel before anything typed after it
    // can reach the kernel as a signal.
    if (iUi >= 0 && k.uiSock >= 0 && fds[iUi].revents) HandleUiMessage(k);
    if (fds[iSig].revents) Signals(k);
    if (fds[iListen].revents) AnswerPresence(k.ho.listenFd, k.set.label, k.terminalName);
    if (iTerm >= 0 && fds[iTerm].revents && !k.up) TerminalInput(k);
    if (iPty >= 0 && fds[iPty].revents) {
      ShellOutput(k);
      k.shellWrote = true;
    }
    if (iRing >= 0 && fds[iRing].revents) RingWoken(k);
    Deadlines(k);
    NoteUse(k);
  }
  EndAfterHangup(k);
}

}  // namespace ks
