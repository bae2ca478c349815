// The pieces of a terminal session: the ncursesw display and the tty key
// reader, shared by OpenTerminal and CloseTerminal.
#pragma once

#include <functional>

#include <string>

#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/terminal_cells.h"

struct screen;  // ncurses SCREEN

namespace ks {

// Terminal colour capability: 16 colours, 8 (bright ones as bold) or none.
enum class ColourDepth { None, Eight, Sixteen };

struct TerminalDisplay : Display {
  // Starts curses on standard input and output; false with a reason.
  bool Start(std::string& error);
  void Flush(const Screen& s) override;
  void Bell() override;
  void RunShell() override;
  void Restore() override;
  void RepaintAll() override;
  int ShownRows() const override { return shownRows_ > 0 ? shownRows_ : kRows; }

  bool Open() const { return open_; }
  bool TooSmall() const { return tooSmall_; }
  ColourDepth Depth() const { return depth_; }
  // The bytes that put the terminal back in order from a signal handler.
  std::string RestoreBytes() const;

  const Screen* last = nullptr;  // the screen last flushed (redrawn after a shell)
  // The environment as the platform sees it (TERM, SHELL); "" when unset.
  std::function<std::string(const std::string&)> getenv;
  std::string programName;  // in the notices ("" for none)

 private:
  std::string Env(const std::string& name) const;
  void CheckSize();
  void ShowSmallNotice();
  void DrawRun(const Screen& s, const CellRun& run);
  bool PlaceCursor(const Screen& s);  // true when the cursor changed
  short PairFor(int fg, int bg);

  struct screen* term_ = nullptr;
  bool open_ = false;
  bool tooSmall_ = false;
  int rows_ = 0, cols_ = 0;
  int shownRows_ = kRows;  // rows of the screen shown (kRows or kMinRows; 0 too small)
  ColourDepth depth_ = ColourDepth::None;
  bool brightBackgrounds_ = false;
  bool pairMade_[257] = {};
  ShadowScreen shadow_;
  int cursorShown_ = -1;   // curses visibility last set (-1 unknown)
  int cursorStyle_ = -1;   // DECSCUSR style last sent (-1 unknown)
  int cursorRow_ = -1, cursorCol_ = -1;
  std::string setStyle_;    // terminfo Ss (cursor style), "" when unknown
  std::string resetStyle_;  // terminfo Se
  std::string styleToSend_; // cursor style waiting for the next refresh
};

struct TerminalKeys : KeySource {
  Platform* pf = nullptr;
  TerminalDisplay* display = nullptr;
  int fd = 0;

  std::string Poll() override;
  std::string Wait() override;
  std::string WaitFor(int ms) override;
  void Drain() override;
  std::string TakeUnread() override;

 private:
  // Waits up to timeoutMs (-1: no limit) for input or a signal; false when
  // the terminal went away.
  bool ReadAvailable(int timeoutMs);
  bool Take(std::string& key);
  bool HandleSignals(std::string& key);  // true when key must be returned at once
  int PrefixWaitMs();  // what is left of the lone-Esc delay (0 when none is running)
  long long Now() const;

  KeyDecoder decoder_;
  bool prefixPending_ = false;
  long long prefixSince_ = 0;  // ElapsedMs when the pending prefix arrived
  bool ending_ = false;
};

}  // namespace ks

namespace ks {
// Keys for a run without a terminal (every read answers Esc).
KeySource& NoTerminalKeySource();
}  // namespace ks
