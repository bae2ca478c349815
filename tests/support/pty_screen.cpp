// The pseudo-terminal harness: forkpty, an xterm's key bytes, libvterm as
// the screen the program draws on.
#include "support/pty_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"

namespace kstest {

namespace {

// Terminal colour index (curses order: red = 1, blue = 4) to the PC's.
int PcColour(int idx) {
  // Red and blue trade bits between the two orders: 1 becomes 4, 3 becomes 6. Bit 3, the bright
  // half, is carried over, so 12 gives 1 + 8 = 9.
  static const int kCursesToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Covers -1, the default colour, as well as the palette entries from 16 up, which have no PC
  // number.
  if (idx < 0 || idx > 15) return -1;
  return kCursesToPc[idx & 7] + (idx & 8);
}

// A mod of 1 means no modifier and is left out: Csi(15, 1, '~') is ESC [15~, Csi(15, 2, '~') is
// ESC [15;2~.
std::string Csi(int n, int mod, char final) {
  std::string s = "\x1b[" + std::to_string(n);
  if (mod > 1) s += ";" + std::to_string(mod);
  return s + final;
}

// xterm: F1..F4 are SS3 P..S (CSI 1;m P..S with modifiers), F5.. are CSI n ~.
std::string FunctionKey(int n, int mod) {
  // Indexed by n itself. The first five entries are padding, as F1..F4 take the branch below; the
  // codes skip 16 and 22, so they cannot be computed from n.
  static const int kTilde[13] = {0, 0, 0, 0, 0, 15, 17, 18, 19, 20, 21, 23, 24};
  if (n >= 1 && n <= 4) {
    char f = static_cast<char>('P' + n - 1);
    if (mod <= 1) return std::string("\x1bO") + f;
    return Csi(1, mod, f);
  }
  if (n >= 5 && n <= 12) return Csi(kTilde[n], mod, '~');
  return std::string();
}

int ScreenMoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
  static_cast<PtyScreen*>(user)->OnMoveCursor(pos.row, pos.col, visible != 0);
  return 1;
}

// val is a union, so the member read must match the property's type. Properties of other types
// arrive as 0, which is harmless because OnProp acts on boolean and integer ones.
int ScreenProp(VTermProp prop, VTermValue* val, void* user) {
  int v = 0;
  VTermValueType t = vterm_get_prop_type(prop);
  if (t == VTERM_VALUETYPE_BOOL) v = val->boolean;
  else if (t == VTERM_VALUETYPE_INT) v = val->number;
  static_cast<PtyScreen*>(user)->OnProp(static_cast<int>(prop), v);
  return 1;
}

int ScreenBell(void* user) {
  static_cast<PtyScreen*>(user)->OnBell();
  return 1;
}

void Answer(const char* s, size_t len, void* user) { static_cast<PtyScreen*>(user)->OnAnswer(s, len); }

// Keeps printable ASCII; an empty cell becomes a blank and anything else '?'. History lines are
// therefore coarser than Row, which maps to code page 437.
int ScreenPushLine(int cols, const VTermScreenCell* cells, void* user) {
  std::string text;
  for (int c = 0; c < cols; ++c) {
    uint32_t ch = cells[c].chars[0];
    text += (ch >= 0x20 && ch < 0x7f) ? static_cast<char>(ch) : (ch == 0 ? ' ' : '?');
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  static_cast<PtyScreen*>(user)->OnPushLine(std::move(text));
  return 1;
}

// The entries are positional and must follow the field order of VTermScreenCallbacks.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, ScreenMoveCursor, ScreenProp, ScreenBell, nullptr, ScreenPushLine, nullptr,
};

// The steady clock keeps timeouts right when the machine's wall clock is set.
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int PtyCell::PcFg() const { return PcColour(fg); }
int PtyCell::PcBg() const { return PcColour(bg); }

namespace xkey {
// The modifier parameter is 1 plus the bits Shift 1, Alt 2 and Ctrl 4, hence 2, 3 and 5 below.
std::string F(int n) { return FunctionKey(n, 1); }
std::string ShiftF(int n) { return FunctionKey(n, 2); }
std::string AltF(int n) { return FunctionKey(n, 3); }
std::string CtrlF(int n) { return FunctionKey(n, 5); }
std::string Alt(char c) { return std::string("\x1b") + c; }
const std::string Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Left = "\x1b[D";
const std::string Home = "\x1b[H", End = "\x1b[F", PgUp = "\x1b[5~", PgDn = "\x1b[6~";
const std::string Ins = "\x1b[2~", Del = "\x1b[3~";
const std::string ShiftTab = "\x1b[Z", Tab = "\t", Enter = "\r", Backspace = "\x7f", Esc = "\x1b";
}  // namespace xkey

PtyScreen::PtyScreen() = default;

PtyScreen::~PtyScreen() {
  if (pid_ > 0 && !exited_) {
    // The child of forkpty leads its own session and group, so -pid_ also reaches helpers still in
    // that group. The second kill covers a child that has not yet become a group leader.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    // Blocks until the killed program is collected, so no zombie is left behind.
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

bool PtyScreen::Start(const std::string& binary, const PtyOptions& opt) {
  // One program per object: pid_ stays set after the program ends, so a second Start is refused.
  if (pid_ > 0) return false;
  rows_ = opt.rows;
  cols_ = opt.cols;
  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, Answer, this);
  vs_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(vs_, 1);
  vterm_screen_set_callbacks(vs_, &kCallbacks, this);
  // Follows the setting of the callbacks, so the property values announced by the reset reach
  // OnProp.
  vterm_screen_reset(vs_, 1);

  // Everything the child needs is built before the fork.
  std::map<std::string, std::string> env;
  for (const char* keep : {"PATH", "HOME", "USER", "LOGNAME", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                           "LSAN_OPTIONS", "LD_LIBRARY_PATH", "XDG_RUNTIME_DIR"}) {
    if (const char* v = std::getenv(keep)) env[keep] = v;
  }
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  env["SHELL"] = "/bin/sh";
  env["TZ"] = "UTC0";  // the times a test expects do not depend on the machine
  // The caller's values come after the inherited and fixed ones and so replace them, TERM and TZ
  // included.
  for (const auto& [k, v] : opt.env) env[k] = v;
  std::string program = binary;
  std::vector<std::string> args = opt.args;
  // A leading "@" lets the clock run on from the given time; the bare time stands still. Set last,
  // it wins over a KESTRUNE_NOW in opt.env.
  if (!opt.fakeTime.empty()) env["KESTRUNE_NOW"] = (opt.frozenTime ? "" : "@") + opt.fakeTime;
  std::vector<std::string> envText;
  for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  // The pointers lead into envText's own strings, so envText has to be complete before this loop
  // and unchanged until execve. The same holds for args and argv.
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string arg0 = program;
  argv.push_back(arg0.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(cols_);
  // The child gets the new terminal as its controlling terminal and standard streams, already at
  // the wanted size.
  pid_t pid = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    // A blocked signal mask and ignored signals survive execve; without this reset the program
    // would inherit those of the test runner.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGWINCH, SIGTSTP}) signal(s, SIG_DFL);
    // Start has already returned true in the parent by now, so failures show up through WaitExit:
    // 126 for the directory, 125 for the size limit, 127 for execve.
    if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0) _exit(126);
    if (opt.fileSizeLimit > 0) {
      struct rlimit lim;
      // Reads the present limits first so that the hard limit stays as it is and just the soft one
      // changes.
      getrlimit(RLIMIT_FSIZE, &lim);
      lim.rlim_cur = static_cast<rlim_t>(opt.fileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(125);
    }
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  // With a blocking master, Send could hang on a full input queue while the program waits for its
  // own output to be read.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

void PtyScreen::Send(std::string_view bytes) {
  if (master_ < 0) return;
  size_t done = 0;
  // Bytes not taken within two seconds are dropped without a report; the test notices by what the
  // screen lacks.
  long long until = NowMs() + 2000;
  while (done < bytes.size() && NowMs() < until) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<size_t>(n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    else Pump(5);  // the program is not reading: let its output drain
  }
  Pump(10);
}

void PtyScreen::SendEsc() {
  Send(xkey::Esc);
  Pump(350);  // a lone Esc acts once a digit could no longer make it a function key
}

void PtyScreen::OnAnswer(const char* s, size_t len) {
  // What the terminal answers the program (a cursor report, its
  // attributes) goes back to it, as a terminal's answers do.
  if (!probing_) {
    while (len > 0 && master_ >= 0) {  // a few bytes: the pty takes them
      ssize_t n = write(master_, s, len);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      s += n;
      len -= static_cast<size_t>(n);
    }
    return;
  }
  // While Probe runs, the bytes are its result and must not reach the program as input.
  answers_.append(s, len);
}

// Types a key into libvterm and returns the bytes it would send, which depend on the modes the
// program has set. answers_ is cut back to its old length afterwards. A key of -1 stands for an
// empty paste, which yields bytes just when bracketed paste is on.
std::string PtyScreen::Probe(int key) {
  size_t before = answers_.size();
  probing_ = true;
  if (key == -1) {
    vterm_keyboard_start_paste(vt_);
    vterm_keyboard_end_paste(vt_);
  } else {
    vterm_keyboard_key(vt_, static_cast<VTermKey>(key), VTERM_MOD_NONE);
  }
  probing_ = false;
  std::string got = answers_.substr(before);
  answers_.resize(before);
  return got;
}

// In normal mode the same key gives ESC [A.
bool PtyScreen::CursorKeysMode() { return Probe(VTERM_KEY_UP) == "\x1bOA"; }
bool PtyScreen::KeypadMode() { return Probe(VTERM_KEY_KP_0) == "\x1bOp"; }
bool PtyScreen::BracketedPaste() { return !Probe(-1).empty(); }

std::string PtyScreen::Snapshot() {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= cols_; ++c) {
      PtyCell cell = Cell(r, c);
      out += static_cast<char>(cell.ch);
      // All glyphs without a code page 437 byte share '?', so the code point is added, in decimal,
      // to tell them apart: the euro sign gives "?U+8364".
      if (cell.ch == '?' && cell.glyph != U'?') out += "U+" + std::to_string(static_cast<uint32_t>(cell.glyph));
      // A bold red A on the default background reads "A1/-1b ".
      out += std::to_string(cell.fg) + "/" + std::to_string(cell.bg) + (cell.bold ? "b" : "") +
             (cell.reverse ? "r" : "") + (cell.blink ? "k" : "") + (cell.italic ? "i" : "") + (cell.strike ? "s" : "") +
             (cell.underline ? "u" + std::to_string(cell.underline) : "") + " ";
    }
    out += "\n";
  }
  out += "cursor " + std::to_string(CursorRow()) + "," + std::to_string(CursorCol()) +
         (CursorVisible() ? " shown" : " hidden") + (AltScreen() ? " alt" : " main") +
         (CursorKeysMode() ? " ckm" : "") + (KeypadMode() ? " kpam" : "") +
         (BracketedPaste() ? " paste" : "");
  return out;
}

std::string PtyScreen::SnapshotWithHistory() {
  std::string out = Snapshot() + "\nhistory:\n";
  for (const std::string& line : scrollback_) out += line + "\n";
  return out;
}

// Positions are stored 0-based as libvterm gives them; CursorRow and CursorCol add the 1.
void PtyScreen::OnMoveCursor(int row, int col, bool visible) {
  cursorRow_ = row;
  cursorCol_ = col;
  cursorVisible_ = visible;
}

void PtyScreen::OnProp(int prop, int value) {
  if (prop == VTERM_PROP_CURSORVISIBLE) cursorVisible_ = value != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) cursorShape_ = value;
  if (prop == VTERM_PROP_ALTSCREEN) altScreen_ = value != 0;
}

bool PtyScreen::CookedMode() const {
  termios t{};
  // On Linux the master side reports the line settings the program made on its side of the pty.
  if (master_ < 0 || tcgetattr(master_, &t) != 0) return false;
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// The single place where program output is read. It returns false on a timeout, a closed master or
// a failed read, so callers cannot tell these apart and check for exit themselves.
bool PtyScreen::ReadOnce(int timeoutMs) {
  if (master_ < 0) return false;
  struct pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[8192];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  output_.append(buf, static_cast<size_t>(n));
  // The callbacks run inside this call, so cursor, modes, bells and history are up to date when it
  // returns.
  vterm_input_write(vt_, buf, static_cast<size_t>(n));
  vterm_screen_flush_damage(vs_);
  if (!answers_.empty()) {
    std::string a;
    a.swap(answers_);
    ssize_t w = write(master_, a.data(), a.size());
    (void)w;
  }
  return true;
}

void PtyScreen::Pump(int ms) {
  long long until = NowMs() + ms;
  while (true) {
    long long left = until - NowMs();
    // Time is up, but whatever is already waiting is still read; this makes Pump(0) a plain drain.
    if (left <= 0) {
      while (ReadOnce(0)) {
      }
      break;
    }
    if (!ReadOnce(static_cast<int>(left))) {
      // Nothing was read, so the program may have ended. Reap updates exited_, which is then
      // tested, and Pump returns early instead of sitting out the time.
      if (exited_ || (pid_ > 0 && (Reap(false), exited_))) {
        // Output written just before the exit can still be in the pty.
        while (ReadOnce(0)) {
        }
        break;
      }
    }
  }
}

bool PtyScreen::WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  long long until = NowMs() + timeoutMs;
  while (true) {
    // Tested before the clock, so pred is tried at least once and again after the last Pump.
    if (pred()) return true;
    if (NowMs() >= until) return false;
    Pump(20);
  }
}

bool PtyScreen::WaitForText(std::string_view text, int timeoutMs) {
  // Rows are joined by "\n" without trailing blanks, so a text that runs over two rows must be
  // given in that form.
  return WaitUntil([&] { return Text().find(text) != std::string::npos; }, timeoutMs);
}

bool PtyScreen::WaitForRow(int row, std::string_view text, int timeoutMs) {
  // Searches the untrimmed row, so text may end in blanks.
  return WaitUntil([&] { return RowRaw(row).find(text) != std::string::npos; }, timeoutMs);
}

PtyCell PtyScreen::Cell(int row, int col) const {
  PtyCell c;
  // Outside the screen, or before Start, the result is a default blank cell rather than an error.
  if (!vs_ || row < 1 || row > rows_ || col < 1 || col > cols_) return c;
  VTermScreenCell vc;
  std::memset(&vc, 0, sizeof vc);
  VTermPos pos = {row - 1, col - 1};
  if (!vterm_screen_get_cell(vs_, pos, &vc)) return c;
  c.glyph = vc.chars[0] ? vc.chars[0] : U' ';
  int b = ks::UnicodeToCp437(c.glyph);
  c.ch = b < 0 ? '?' : static_cast<uint8_t>(b);
  // Direct RGB colours have no palette index and also come out as -1.
  c.fg = VTERM_COLOR_IS_DEFAULT_FG(&vc.fg) || !VTERM_COLOR_IS_INDEXED(&vc.fg) ? -1 : vc.fg.indexed.idx;
  c.bg = VTERM_COLOR_IS_DEFAULT_BG(&vc.bg) || !VTERM_COLOR_IS_INDEXED(&vc.bg) ? -1 : vc.bg.indexed.idx;
  c.bold = vc.attrs.bold;
  c.blink = vc.attrs.blink;
  c.reverse = vc.attrs.reverse;
  c.italic = vc.attrs.italic;
  c.strike = vc.attrs.strike;
  c.underline = static_cast<int>(vc.attrs.underline);
  return c;
}

// One byte per column: the character at index i stands in column i + 1.
std::string PtyScreen::RowRaw(int row) const {
  std::string s;
  for (int c = 1; c <= cols_; ++c) s.push_back(static_cast<char>(Cell(row, c).ch));
  return s;
}

std::string PtyScreen::Row(int row) const {
  std::string s = RowRaw(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string PtyScreen::Text() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) {
    if (r > 1) s += "\n";
    s += Row(r);
  }
  return s;
}

void PtyScreen::Resize(int rows, int cols) {
  // The screen read back keeps two columns and rows (libvterm faults on a
  // wide character in one column); the program gets the size as asked.
  rows_ = rows < 2 ? 2 : rows;
  cols_ = cols < 2 ? 2 : cols;
  // A terminal gives the cells a larger window adds the default colours;
  // libvterm would give them the pen's, whichever screen shows.
  std::string pen = PenSgr();
  // Clears the pen so the resize fills new cells with the defaults; the saved pen is put back
  // afterwards, or the program's next text would lose its attributes. These bytes go to libvterm,
  // not to the program.
  vterm_input_write(vt_, "\x1b[0m", 4);
  vterm_set_size(vt_, rows_, cols_);
  vterm_input_write(vt_, pen.data(), pen.size());
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
  Pump(20);
}

// The leading 0 resets everything, so the string sets the whole pen whatever came before. Bold red
// on the default background gives ESC [0;1;38;5;1m.
std::string PtyScreen::PenSgr() {
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue v;
  std::string s = "\x1b[0";
  auto flag = [&](VTermAttr a, const char* p) {
    vterm_state_get_penattr(state, a, &v);
    if (v.boolean) s += p;
  };
  flag(VTERM_ATTR_BOLD, ";1");
  flag(VTERM_ATTR_ITALIC, ";3");
  flag(VTERM_ATTR_BLINK, ";5");
  flag(VTERM_ATTR_REVERSE, ";7");
  flag(VTERM_ATTR_STRIKE, ";9");
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &v);
  if (v.number == 1) s += ";4";
  if (v.number == 2) s += ";21";
  if (v.number == 3) s += ";4:3";
  for (bool fg : {true, false}) {
    vterm_state_get_penattr(state, fg ? VTERM_ATTR_FOREGROUND : VTERM_ATTR_BACKGROUND, &v);
    const VTermColor& c = v.color;
    // The leading 0 has already chosen the default colour.
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) continue;
    if (VTERM_COLOR_IS_INDEXED(&c)) s += std::string(fg ? ";38;5;" : ";48;5;") + std::to_string(c.indexed.idx);
    else
      s += std::string(fg ? ";38;2;" : ";48;2;") + std::to_string(c.rgb.red) + ";" + std::to_string(c.rgb.green) +
           ";" + std::to_string(c.rgb.blue);
  }
  return s + "m";
}

void PtyScreen::Signal(int sig) {
  // After the exit has been collected the pid may belong to another process, hence the check of
  // exited_.
  if (pid_ > 0 && !exited_) kill(pid_, sig);
}

void PtyScreen::Hangup() {
  if (master_ >= 0) close(master_);
  // Marks the terminal as gone: Send, ReadOnce and Resize skip their work on it, and the
  // destructor does not close it twice.
  master_ = -1;
}

void PtyScreen::Reap(bool block) {
  if (pid_ <= 0 || exited_) return;
  int st = 0;
  pid_t r;
  do {
    // Without block, waitpid returns 0 while the program runs, and the state below stays
    // untouched.
    r = waitpid(pid_, &st, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    exited_ = true;
    // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : (WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1);
  } else if (r < 0) {
    // There is no child left to wait for, so waiting stops with status_ still -1.
    exited_ = true;
  }
}

int PtyScreen::WaitExit(int timeoutMs) {
  long long until = NowMs() + timeoutMs;
  while (!exited_) {
    Reap(false);
    if (exited_) break;
    if (NowMs() >= until) return -1;
    // Output must be read while waiting: a program blocked on a full terminal could not end.
    Pump(20);
  }
  // Takes in the last output, so the screen can be checked after the exit.
  Pump(0);
  return status_;
}

}  // namespace kstest
