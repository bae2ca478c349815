// End-to-end test harness: runs a program in an 80 x 25 pseudo-terminal as
// an xterm, sends keys as an xterm sends them, and reads the screen back
// through libvterm (text in code page 437 bytes, colours, cursor).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kstest {

// One cell of the terminal's screen.
struct PtyCell {
  uint8_t ch = ' ';       // the glyph as a code page 437 byte ('?' when none)
  char32_t glyph = U' ';
  int fg = -1;            // terminal palette index, -1 the default colour
  int bg = -1;
  bool bold = false, blink = false, reverse = false;
  bool italic = false, strike = false;
  int underline = 0;      // 0 none, 1 single, 2 double, 3 curly
  // The PC colour number (0..15) of fg and bg, -1 for the default colour.
  int PcFg() const;
  int PcBg() const;
};

// Key byte strings as xterm sends them (normal cursor-key mode).
namespace xkey {
std::string F(int n);        // F1..F12
std::string ShiftF(int n);
std::string CtrlF(int n);
std::string AltF(int n);
std::string Alt(char c);     // Esc prefix
extern const std::string Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del;
extern const std::string ShiftTab, Tab, Enter, Backspace, Esc;
}  // namespace xkey

struct PtyOptions {
  std::vector<std::string> args;              // after argv[0]
  std::map<std::string, std::string> env;     // added to (or replacing in) the base environment
  std::string cwd;                            // "" keeps the test's directory
  int rows = 25;
  int cols = 80;
  // "yyyy-mm-dd hh:mm:ss" (local time): the program's clock starts there
  // (the program's own stand-in for the wall clock, KESTRUNE_NOW);
  // frozenTime keeps the time of day from moving at all.
  std::string fakeTime;
  bool frozenTime = false;
  // The program's file-size limit in bytes (ulimit -f); 0 leaves it.
  long long fileSizeLimit = 0;
};

class PtyScreen {
 public:
  PtyScreen();
  ~PtyScreen();  // kills the program if it still runs
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Starts binary with TERM=xterm-256color, LANG=C.UTF-8 and TZ=UTC0 in a
  // small base environment (PATH, HOME, USER and sanitizer options are
  // passed on). False when the pty or the process cannot be made.
  bool Start(const std::string& binary, const PtyOptions& opt = {});

  // Raw bytes to the program's terminal input.
  void Send(std::string_view bytes);
  // A lone Esc, followed by a pause so it is not read as a sequence prefix
  // or the start of Esc + digit (a function key).
  void SendEsc();
  void Type(std::string_view text) { Send(text); }

  // Reads the program's output for about ms milliseconds.
  void Pump(int ms);
  // Pumps until pred holds or the time runs out; true when it held.
  bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 15000);
  bool WaitForText(std::string_view text, int timeoutMs = 15000);  // anywhere on screen
  bool WaitForRow(int row, std::string_view text, int timeoutMs = 15000);  // within that row

  // Rows and columns are 1-based as in the program.
  std::string Row(int row) const;      // the row's bytes, trailing blanks removed
  std::string RowRaw(int row) const;   // all columns
  std::string Text() const;            // every row, "\n" between
  PtyCell Cell(int row, int col) const;
  int CursorRow() const { return cursorRow_ + 1; }
  int CursorCol() const { return cursorCol_ + 1; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }  // 1 block, 2 underline, 3 bar
  int Bells() const { return bells_; }
  bool AltScreen() const { return altScreen_; }
  const std::string& Output() const { return output_; }  // every byte the program wrote
  // Lines that scrolled off the top into the terminal's history, oldest first.
  const std::vector<std::string>& Scrollback() const { return scrollback_; }
  // The modes a terminal keeps for its keys (asked of the screen by typing a
  // key into it): application cursor keys, application keypad, bracketed paste.
  bool CursorKeysMode();
  bool KeypadMode();
  bool BracketedPaste();
  // The terminal's line discipline is as a shell expects it (canonical
  // input with echo), as a program that gave the terminal back leaves it.
  bool CookedMode() const;
  // Everything a program's screen is compared by: every cell's text and
  // attributes, cursor position and visibility, the alternate screen and
  // the key modes.
  std::string Snapshot();
  // The snapshot and the lines in the history: all that a terminal's user
  // can see of it.
  std::string SnapshotWithHistory();

  // Changes the terminal size (the program gets SIGWINCH).
  void Resize(int rows, int cols);
  // Sends a signal to the program.
  void Signal(int sig);
  // Closes the terminal as a closed window does (the program gets SIGHUP).
  void Hangup();
  // Waits for the program to end: its exit status, 128 + the signal that
  // killed it, or -1 when it still runs after timeoutMs.
  int WaitExit(int timeoutMs = 15000);
  bool Running() const { return pid_ > 0 && !exited_; }
  pid_t Pid() const { return pid_; }

  // Called back by libvterm.
  void OnMoveCursor(int row, int col, bool visible);
  void OnProp(int prop, int value);
  void OnBell() { ++bells_; }
  void OnAnswer(const char* s, size_t len);
  void OnPushLine(std::string text) { scrollback_.push_back(std::move(text)); }

 private:
  bool ReadOnce(int timeoutMs);
  void Reap(bool block);

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
  int rows_ = 25, cols_ = 80;
  VTerm* vt_ = nullptr;
  VTermScreen* vs_ = nullptr;
  int cursorRow_ = 0, cursorCol_ = 0;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
  bool altScreen_ = false;
  int bells_ = 0;
  std::string output_;
  std::string answers_;
  std::vector<std::string> scrollback_;
  std::string Probe(int key);
  std::string PenSgr();  // the pen of the screen read back, as SGR
  bool probing_ = false;
};

}  // namespace kstest
