// The screen model shown on the user's terminal with ncursesw: code page 437
// glyphs, the PC's 16 colours, blink, cursor position and shape; only changed
// cells are sent. A terminal of 24 rows shows the screen without its spare
// row; a smaller one gets a notice until it grows.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/terminal_session.h"
#include "platform/terminal_signals.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace ks {

namespace {

// PC colour numbers (blue = 1, red = 4) to curses' (red = 1, blue = 4).
const short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                              COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short CursesColour(int pc) { return static_cast<short>(kPcToCurses[pc & 7] + (pc & 8)); }

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return std::string();
  return s;
}

// The PC's cursor: one taller than half the cell (insert mode, lines 0-7)
// is a block; a half-height one (overwrite, lines 4-7) or a thin one is an
// underline. DECSCUSR 1 = blinking block, 3 = blinking underline.
int CursorStyle(const Screen& s) {
  if (s.scanStart > s.scanEnd || s.scanEnd - s.scanStart >= 4) return 1;
  return 3;
}

// Glyphs need a UTF-8 character type; the user's locale if it is one.
void ChooseUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
}

// Pasted text arrives between two markers, so that it is taken as text
// rather than as keys (a pasted line end must not press Enter).
constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";

// Bytes straight to the terminal, after whatever curses has sent.
void WriteRaw(const std::string& bytes) {
  std::fflush(stdout);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<size_t>(n);
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
}

}  // namespace

std::string TerminalDisplay::Env(const std::string& name) const {
  return getenv ? getenv(name) : std::string();
}

bool TerminalDisplay::Start(std::string& error) {
  if (open_) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  ChooseUtf8Locale();
  if (!term_) term_ = newterm(nullptr, stdout, stdin);
  if (!term_) {
    error = "cannot use the terminal type \"" + Env("TERM") + "\"";
    return false;
  }
  set_term(term_);
  if (Capability("cup").empty()) {
    endwin();
    error = "the terminal type \"" + Env("TERM") + "\" cannot place the cursor";
    return false;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  depth_ = ColourDepth::None;
  if (has_colors() && start_color() == OK) {
    // 16 colours take 128 pairs besides pair 0; 8 colours 64 (pair 0 is
    // the terminal's default colours, so with only 64 pairs black on black
    // has none: see DrawRun).
    if (COLORS >= 16 && COLOR_PAIRS >= 129) depth_ = ColourDepth::Sixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64) depth_ = ColourDepth::Eight;
    brightBackgrounds_ = depth_ == ColourDepth::Sixteen && COLOR_PAIRS >= 257;
  }
  setStyle_ = Capability("Ss");
  resetStyle_ = Capability("Se");
  std::memset(pairMade_, 0, sizeof pairMade_);
  open_ = true;
  WriteRaw(kPasteOn);
  rows_ = cols_ = -1;
  CheckSize();
  return true;
}

// Bytes that blank the alternate screen in the terminal's default colours
// before the program leaves it. A terminal that gives the alternate screen
// the main screen's size again on the way out, after the window grew (tmux
// does), counts the rows painted in a colour as text and moves the rows
// above them into the shell's history and onto its screen; blank rows are
// simply dropped. Without an alternate screen nothing is cleared: the last
// screen stays readable above the prompt, as before.
static std::string LeavingBytes() {
  return Capability("smcup").empty() ? std::string() : Capability("sgr0") + Capability("clear");
}

std::string TerminalDisplay::RestoreBytes() const {
  std::string b = LeavingBytes() + Capability("sgr0") + Capability("cnorm") + resetStyle_ + kPasteOff +
                  Capability("rmcup");
  return b;
}

short TerminalDisplay::PairFor(int fg, int bg) {
  int pair;
  short cf, cb;
  if (depth_ == ColourDepth::Sixteen) {
    if (!brightBackgrounds_) bg &= 7;
    pair = brightBackgrounds_ ? 1 + fg * 16 + bg : 1 + fg * 8 + bg;
    cf = CursesColour(fg);
    cb = CursesColour(bg);
  } else {
    pair = (fg & 7) * 8 + (bg & 7);
    if (COLOR_PAIRS >= 65) ++pair;
    cf = kPcToCurses[fg & 7];
    cb = kPcToCurses[bg & 7];
  }
  if (!pairMade_[pair]) {
    init_pair(static_cast<short>(pair), cf, cb);
    pairMade_[pair] = true;
  }
  return static_cast<short>(pair);
}

void TerminalDisplay::DrawRun(const Screen& s, const CellRun& run) {
  const int from = ScreenRowOn(run.row + 1, shownRows_, s.spareRow) - 1;
  for (int i = 0; i < run.len; ++i) {
    const ShownCell& c = ShowCell(s.cells[from][run.col + i], s.blinkEnabled);
    attr_t a = c.blink ? A_BLINK : A_NORMAL;
    short pair = 0;
    char32_t glyph = c.ch;
    if (depth_ == ColourDepth::None) {
      if (c.fg >= 8) a |= A_BOLD;
      if ((c.bg & 7) != 0) a |= A_REVERSE;
    } else if (depth_ == ColourDepth::Eight && (c.fg & 7) == 0 && (c.bg & 7) == 0 && COLOR_PAIRS < 65) {
      // No pair left for black on black: dark grey text shows as grey,
      // black text (unseen anyway) as a blank.
      pair = PairFor(7, 0);
      if (c.fg == 0) glyph = U' ';
    } else {
      pair = PairFor(c.fg, c.bg);
      if (depth_ == ColourDepth::Eight && c.fg >= 8) a |= A_BOLD;
    }
    // A character of its own (a refused one named in a note) that does not
    // take exactly one cell would push the rest of the row out of place.
    if (s.cells[from][run.col + i].glyph && wcwidth(static_cast<wchar_t>(glyph)) != 1) glyph = U'?';
    wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, a, pair, nullptr);
    mvwadd_wch(stdscr, run.row, run.col + i, &cc);
  }
}

bool TerminalDisplay::PlaceCursor(const Screen& s) {
  int style = CursorStyle(s);
  int shown = 0;
  // A cursor on the row left out is not shown (it is parked on that row's place).
  int row = TerminalRowOf(s.row < 1 ? 1 : (s.row > kRows ? kRows : s.row), shownRows_, s.spareRow);
  if (s.cursorVisible && row > 0) shown = (setStyle_.empty() && style == 1) ? 2 : 1;
  int r = row > 0 ? row - 1 : std::min(s.row, shownRows_) - 1;
  int c = s.col < 1 ? 0 : (s.col > kCols ? kCols - 1 : s.col - 1);
  bool changed = false;
  if (shown != cursorShown_) {
    curs_set(shown);
    cursorShown_ = shown;
    changed = true;
  }
  if (!setStyle_.empty() && style != cursorStyle_) {
    cursorStyle_ = style;
    styleToSend_ = tiparm(setStyle_.c_str(), style);  // after the refresh
    changed = true;
  }
  if (r != cursorRow_ || c != cursorCol_) {
    cursorRow_ = r;
    cursorCol_ = c;
    changed = true;
  }
  wmove(stdscr, r, c);
  return changed;
}

void TerminalDisplay::CheckSize() {
  struct winsize ws;
  int r = LINES, c = COLS;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    r = ws.ws_row;
    c = ws.ws_col;
  }
  if (r != LINES || c != COLS) resize_term(r, c);
  rows_ = r;
  cols_ = c;
  tooSmall_ = !TerminalFits(r, c);
  shownRows_ = tooSmall_ ? 0 : ShownRowsFor(r);
  // Everything is sent again: a resize may have scrambled the terminal.
  werase(stdscr);
  clearok(curscr, TRUE);
  shadow_.valid = false;
  cursorShown_ = cursorStyle_ = cursorRow_ = cursorCol_ = -1;
  if (tooSmall_) ShowSmallNotice();
}

void TerminalDisplay::ShowSmallNotice() {
  const std::string line1 = TooSmallNotice(), line2 = TerminalSizeLine(rows_, cols_);
  werase(stdscr);
  curs_set(0);
  cursorShown_ = -1;
  mvwaddnstr(stdscr, 0, 0, line1.c_str(), cols_);
  if (rows_ > 1) mvwaddnstr(stdscr, 1, 0, line2.c_str(), cols_);
  wrefresh(stdscr);
}

void TerminalDisplay::Flush(const Screen& s) {
  last = &s;
  if (!open_) return;
  if (TakeResize()) CheckSize();
  if (tooSmall_) return;
  std::vector<CellRun> runs = TakeChanges(shadow_, s, shownRows_);
  for (const CellRun& run : runs) DrawRun(s, run);
  bool cursorChanged = PlaceCursor(s);
  if (runs.empty() && !cursorChanged) return;
  wrefresh(stdscr);
  if (!styleToSend_.empty()) {
    WriteRaw(styleToSend_);
    styleToSend_.clear();
  }
}

void TerminalDisplay::RepaintAll() {
  if (!open_) return;
  clearok(curscr, TRUE);
  shadow_.valid = false;
  cursorShown_ = cursorStyle_ = cursorRow_ = cursorCol_ = -1;
}

void TerminalDisplay::Bell() {
  if (open_) beep();
}

void TerminalDisplay::RunShell() {
  if (!open_) return;
  def_prog_mode();
  WriteRaw(LeavingBytes());
  endwin();
  WriteRaw(resetStyle_ + kPasteOff);
  const std::string shellName = Env("SHELL");
  const char* shell = shellName.empty() ? "/bin/sh" : shellName.c_str();
  const std::string back = "Type exit to return" + (programName.empty() ? "" : " to " + programName) + ".\n";
  std::fputs(back.c_str(), stdout);
  std::fflush(stdout);
  IgnoreInterruptsForChild();
  pid_t pid = fork();
  if (pid == 0) {
    ResetSignalsForExec();
    execl(shell, shell, static_cast<char*>(nullptr));
    if (std::strcmp(shell, "/bin/sh") != 0) execl("/bin/sh", "sh", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    // An end request (window closed, SIGTERM) ends the shell too, so the
    // program can go on to store its data; a shell that stays is killed.
    constexpr long long kShellGraceMs = 3000;
    long long toldAt = -1;
    int status = 0;
    while (true) {
      pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid || (r < 0 && errno != EINTR)) break;
      if (PendingHangup() && toldAt < 0) {
        kill(pid, SIGHUP);
        toldAt = MonotonicMs();
      } else if (toldAt >= 0 && MonotonicMs() - toldAt > kShellGraceMs) {
        kill(pid, SIGKILL);
      }
      usleep(20000);
    }
  }
  RestoreInterruptsAfterChild();
  reset_prog_mode();
  WriteRaw(kPasteOn);
  CheckSize();  // the terminal may have been resized meanwhile
  if (last) Flush(*last);
}

void TerminalDisplay::Restore() {
  if (!open_) return;
  open_ = false;
  curs_set(1);
  WriteRaw(LeavingBytes());
  endwin();
  WriteRaw(resetStyle_ + kPasteOff);
}

}  // namespace ks
