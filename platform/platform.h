// The machine the program runs on: text screen model, keys, clock, sound and
// environment, behind one interface with a terminal and a headless form.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/program_end.h"

namespace ks {

constexpr int kRows = 25;
constexpr int kCols = 80;
// The fewest rows a terminal may have: the screen without its spare row.
constexpr int kMinRows = kRows - 1;

// One character cell: a code page 437 byte and its attribute.
struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;   // 0..15
  uint8_t bg = 0;   // 0..7
  bool blink = false;
  // A character beyond the code page, shown as itself (only a note that
  // names a refused character prints one); 0: the cell shows ch.
  char32_t glyph = 0;
};

// The 80 x 25 text screen in memory. Rows and columns are 1-based in every
// operation, as on the PC; cells[row - 1][col - 1] holds the cell.
struct Screen {
  std::array<std::array<Cell, kCols>, kRows> cells{};
  int row = 1;
  int col = 1;
  bool cursorVisible = true;
  int scanStart = 6;   // cursor shape: scan lines start..end of 0..7
  int scanEnd = 7;
  int fg = 7;          // current colour: 0..31, +16 blinks
  int bg = 0;          // 0..7
  bool blinkEnabled = true;  // attribute bit 7 means blink (not intensity)
  // The row the screen shown can do without (1..24): a terminal of 24 rows
  // leaves it out and shows the rows below it one higher. Each screen names
  // its own after clearing; a clear makes it row 25 (nothing drawn there yet
  // but, at most, a key bar the screen draws again).
  int spareRow = kRows;
};

// Cursor position (clamped to the screen); the second form also sets visibility.
void Locate(Screen& s, int row, int col);
void Locate(Screen& s, int row, int col, bool visible);
void CursorShape(Screen& s, int start, int end);
void SetColor(Screen& s, int fg, int bg);
// Prints bytes at the cursor in the current colour. Past column 80 the text
// wraps; a line end (or a wrap) on row 25 scrolls the screen up one row.
void Print(Screen& s, std::string_view text, bool newline = false);
// Prints one cell showing a character beyond the code page; it reads back
// as "?".
void PrintGlyph(Screen& s, char32_t glyph);
void Cls(Screen& s);                          // whole screen, current colour; spare row 25
// Names the row the screen drawn now can spare (see Screen::spareRow).
void SetSpareRow(Screen& s, int row);
uint8_t ReadChar(const Screen& s, int row, int col);
std::string RowText(const Screen& s, int row);  // the 80 bytes of a row

// Keys as the PC delivers them: "" (none), one character, or NUL + scan code.
struct KeySource {
  virtual ~KeySource() = default;
  virtual std::string Poll() = 0;  // never waits
  virtual std::string Wait() = 0;  // blocks until a key arrives
  virtual void Drain() = 0;        // discard every key already typed
  // The bytes read from the terminal and not yet used as keys, taken away
  // (a pop-down hands them to the shell).
  virtual std::string TakeUnread() { return std::string(); }
  // Waits at most ms milliseconds for a key; "" when none came. A hang-up,
  // an end request or a resize ends the wait early.
  virtual std::string WaitFor(int ms) {
    (void)ms;
    return Poll();
  }
};

// Keys fed by a test. An empty queue polls as "" and calls onEmptyPoll (a
// test can advance its clock there); after idleBudget empty polls, or on a
// Wait with nothing left, it answers Esc so no test can hang.
struct HeadlessKeys : KeySource {
  std::deque<std::string> queue;
  std::function<void()> onEmptyPoll;
  // Called when a WaitFor found no key, with the time it would have waited
  // (a test can count the waits or move its clock on by that much).
  std::function<void(int ms)> onWait;
  long idleBudget = 100000;
  std::string Poll() override;
  std::string Wait() override;
  std::string WaitFor(int ms) override;
  void Drain() override;
  void Push(const std::string& k) { queue.push_back(k); }
  void Type(std::string_view text);  // one key per character
};

// Milliseconds of the kernel's monotonic clock: the bound of every wait,
// never moved by the wall clock's stand-in. Only differences mean anything.
long long MonotonicMs();

// Local date and time, read in one place.
struct Clock {
  virtual ~Clock() = default;
  virtual std::string DateText() = 0;       // "mm-dd-yyyy"
  virtual std::string TimeText() = 0;       // "hh:mm:ss"
  virtual double SecondsSinceMidnight() = 0;
  virtual void SleepMs(int ms) = 0;
  // Time that only moves forward, for timed waits and rate limits: every
  // wait is counted in it, never in the time of day.
  virtual long long ElapsedMs() { return MonotonicMs(); }
};

// The machine's wall clock, or the stand-in KESTRUNE_NOW names (tests,
// demonstrations): "yyyy-mm-dd hh:mm:ss" in local time holds the clock
// still there; "@yyyy-mm-dd hh:mm:ss" starts it there and lets it run;
// "+seconds" (or "-seconds") runs it that far from the machine's clock, the
// form a started clock is handed on to the processes the program starts.
struct WallClockStandIn {
  bool frozen = false;
  double at = 0;     // frozen: seconds since 1970
  double shift = 0;  // running: seconds added to the machine's clock
};
// The stand-in of a KESTRUNE_NOW value ("" the machine's clock); false when
// the value is none of the forms.
bool ParseWallClockStandIn(const char* text, double machineNow, WallClockStandIn& out);
// Settles KESTRUNE_NOW once, at the start of a run: an "@" clock becomes
// the "+seconds" it runs at, so that every process it starts reads the same
// time. "" when all is well, else the line that says what is wrong.
std::string SettleWallClockStandIn();

struct SystemClock : Clock {
  SystemClock();  // reads KESTRUNE_NOW
  WallClockStandIn standIn;
  std::string DateText() override;
  std::string TimeText() override;
  double SecondsSinceMidnight() override;
  void SleepMs(int ms) override;
};

// A clock that only moves when told to (SleepMs advances it, wrapping at
// midnight into the next day).
struct FixedClock : Clock {
  int year = 2026, month = 12, day = 20;
  double seconds = 9 * 3600;
  void Set(int y, int mo, int d, int h, int mi, int s);
  void Advance(double secs);
  std::string DateText() override;
  std::string TimeText() override;
  double SecondsSinceMidnight() override { return seconds; }
  void SleepMs(int ms) override { Advance(ms / 1000.0); }
  double elapsed = 0;  // seconds advanced since the clock was made
  long long ElapsedMs() override { return static_cast<long long>(elapsed * 1000.0); }
};

// The user's terminal. Absent (nullptr) in headless runs and quiet runs.
struct Display {
  virtual ~Display() = default;
  virtual void Flush(const Screen& s) = 0;  // send changed cells only
  virtual void Bell() = 0;
  virtual void RunShell() = 0;              // leave the screen, run $SHELL, return
  virtual void Restore() = 0;               // give the terminal back (idempotent)
  // Something besides the renderer may have written to the terminal: the
  // next Flush sends every cell again.
  virtual void RepaintAll() {}
  // Rows of the screen the terminal shows: kRows, or kMinRows without the
  // spare row.
  virtual int ShownRows() const { return kRows; }
};

struct TerminalSession;

// Everything the program asks of the machine. A test builds one with a
// headless key queue and a fixed clock.
struct Platform {
  Screen screen;
  KeySource* keys = nullptr;
  Clock* clock = nullptr;
  Display* display = nullptr;
  FileTable files;
  // The program's name in the terminal's own notices ("" for none).
  std::string programName;
  // The user's terminal once taken (OpenTerminal); nullptr before.
  TerminalSession* terminal = nullptr;
  std::function<std::string(const std::string&)> getenv;  // "" when unset
  std::mt19937 rng{12345};
  int sounds = 0;            // tones made (each one rings the bell)
  int lastSoundHz = 0;
  // Called from a key wait (never from a signal handler) after the terminal
  // went away (SIGHUP) or the program was asked to end (SIGTERM): the
  // program stores its data and ends (EndProgram). Without it, or should it
  // return, the wait ends the program itself.
  std::function<void()> onHangup;
  // Called as the program begins to end (exit path, hang-up): production
  // keeps hang-up and end requests from interrupting the store from then on.
  std::function<void()> beginEnd;
  // Set once an end was requested (hang-up, termination): nobody waits for
  // the user any more, and timed pauses are skipped.
  bool endRequested = false;
  long long lastProgressMs = -1000000;  // when FlushProgress last sent the screen
};

// A platform for tests: headless screen, the given keys and clock, an
// environment from the map-like function (defaults to none set).
void InitHeadless(Platform& pf, KeySource& keys, Clock& clock);

// A tone of hz for ticks clock ticks (18.2 a second); here the terminal bell.
void Sound(Platform& pf, int hz, int ticks);
// Send the screen to the terminal (no-op headless).
void FlushScreen(Platform& pf);
// Rows the user sees (kRows headless, kMinRows on a 24-row terminal).
int ShownRows(const Platform& pf);
// Wait for a key, flushing the screen first.
std::string WaitKey(Platform& pf);
// Poll for a key, flushing the screen first.
std::string PollKey(Platform& pf);
// Wait at most ms for a key ("" when none came), flushing the screen first.
std::string WaitKeyFor(Platform& pf, int ms);

// The one path by which the progress of a long run (printing, a search, the
// sort, the store, the report and export runs) reaches the terminal: call it
// after each progress update. It sends the screen at most every
// kProgressFlushMs of ElapsedMs, so a fast run costs nothing.
inline constexpr int kProgressFlushMs = 30;
void FlushProgress(Platform& pf);
// Between the steps of a long run: true when a key was pressed (it is
// consumed). The keyboard is looked at no more than every kKeyLookMs of
// ElapsedMs; lastLook keeps the time of the last look (-1 before the first).
inline constexpr int kKeyLookMs = 10;
bool KeyPressedDuringRun(Platform& pf, long long& lastLook);

}  // namespace ks
