// Taking and giving back the user's terminal: the session of display, keys
// and signal handlers, and the restore on every way out (normal end,
// the program's end, exit, fatal signals).
#include "platform/terminal.h"

#include <cstdlib>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal_session.h"
#include "platform/terminal_signals.h"

namespace ks {

struct TerminalSession {
  TerminalDisplay display;
  TerminalKeys keys;
  KeySource* keysBefore = nullptr;
  Display* displayBefore = nullptr;
  bool active = false;
};

namespace {

// One terminal per process; it lives until the process ends (never freed,
// so the exit-time restore can always reach it). Only the exit-time
// restore reaches it here: everything else goes through pf.terminal.
TerminalSession* gSession = nullptr;

void RestoreAtExit() {
  if (gSession && gSession->active) {
    gSession->display.Restore();
    RemoveTerminalSignals();
    gSession->active = false;
  }
}

}  // namespace

bool OpenTerminal(Platform& pf, std::string& error) {
  if (!gSession) gSession = new TerminalSession();
  pf.terminal = gSession;
  TerminalSession& t = *gSession;
  if (t.active) return true;
  termios original{};
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &original) != 0) {
    error = "standard input and output must be a terminal";
    return false;
  }
  // The display names the terminal type in its reasons.
  t.display.getenv = pf.getenv;
  t.display.programName = pf.programName;
  if (!t.display.Start(error)) return false;
  static bool atexitDone = false;
  if (!atexitDone) {
    std::atexit(RestoreAtExit);
    atexitDone = true;
  }
  ClearHangup();
  InstallTerminalSignals(STDOUT_FILENO, t.display.RestoreBytes(), original);
  t.keys.pf = &pf;
  t.keys.display = &t.display;
  t.keys.fd = STDIN_FILENO;
  t.keysBefore = pf.keys;
  t.displayBefore = pf.display;
  pf.keys = &t.keys;
  pf.display = &t.display;
  t.active = true;
  t.display.Flush(pf.screen);
  return true;
}

std::string TerminalRestoreBytes(const Platform& pf) {
  return pf.terminal && pf.terminal->active ? pf.terminal->display.RestoreBytes() : std::string();
}

void CloseTerminal(Platform& pf) {
  if (!pf.terminal || !pf.terminal->active) return;
  TerminalSession& t = *pf.terminal;
  t.display.Restore();
  RemoveTerminalSignals();
  t.active = false;
  if (pf.display == &t.display) pf.display = t.displayBefore;
  if (pf.keys == &t.keys) pf.keys = t.keysBefore ? t.keysBefore : &NoTerminalKeySource();
}

bool TerminalHasColour(const Platform& pf) {
  if (!pf.terminal || !pf.terminal->active) return true;
  return pf.terminal->display.Depth() != ColourDepth::None;
}

}  // namespace ks
