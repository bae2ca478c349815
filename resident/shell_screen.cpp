// The shell's screen copy and the repaint of the terminal from it.
#include "resident/shell_screen.h"

#include "platform/cp437.h"
#include "resident/byte_words.h"

#include <malloc.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace ks {

namespace {

constexpr size_t kMaxScrolledOff = 5000;
// libvterm's input routine takes stack in proportion to what one call hands
// it: it never gets more than this at once.
constexpr size_t kParsePiece = 4096;

std::string PaintLine(const VTermScreenCell* cells, int n);

int PushLineCb(int cols, const VTermScreenCell* cells, void* user) {
  auto* s = static_cast<ShellScreen*>(user);
  if (s->poppedUp) s->PushLine(PaintLine(cells, cols));  // else the terminal scrolled it itself
  return 1;
}

void AnswerCb(const char* s, size_t len, void* user) { static_cast<ShellScreen*>(user)->Answer(s, len); }

// A glyph written in the last column leaves the cursor on it, waiting to
// wrap, until the cursor next moves (libvterm tells no more than that). The
// move of the cursor that wrote the line is told after the glyph's damage.
int DamageCb(VTermRect rect, void* user) {
  auto* s = static_cast<ShellScreen*>(user);
  if (rect.end_col != s->cols || rect.end_row != rect.start_row + 1) return 1;
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(s->vt), &cursor);
  if (cursor.row == rect.start_row && cursor.col == rect.start_col) {
    s->wrapPending = true;
    s->wrapRow = cursor.row;
    s->wrapCol = cursor.col;
  }
  return 1;
}

int MoveCursorCb(VTermPos pos, VTermPos, int, void* user) {
  auto* s = static_cast<ShellScreen*>(user);
  if (s->wrapPending && pos.row == s->wrapRow && pos.col == s->wrapCol) return 1;
  s->wrapPending = false;
  s->wrapRow = s->wrapCol = -1;
  return 1;
}

// While popped down no line is kept, and libvterm is spared building them.
const VTermScreenCallbacks kCallbacksUp = {
    DamageCb, nullptr, MoveCursorCb, nullptr, nullptr, nullptr, PushLineCb, nullptr,
};
const VTermScreenCallbacks kCallbacksDown = {
    DamageCb, nullptr, MoveCursorCb, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// A cell's character in UTF-8; libvterm never hands out more than Unicode
// holds, and anything beyond it is left out.
void PutUtf8(std::string& out, uint32_t c) {
  if (c < 0x110000) AppendUtf8(out, static_cast<char32_t>(c));
}

void PutColour(std::string& sgr, const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return;
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    int i = c.indexed.idx;
    if (i < 8) sgr += ";" + std::to_string((fg ? 30 : 40) + i);
    else if (i < 16) sgr += ";" + std::to_string((fg ? 90 : 100) + i - 8);
    else sgr += std::string(fg ? ";38;5;" : ";48;5;") + std::to_string(i);
  } else {
    sgr += std::string(fg ? ";38;2;" : ";48;2;") + std::to_string(c.rgb.red) + ";" +
           std::to_string(c.rgb.green) + ";" + std::to_string(c.rgb.blue);
  }
}

// The SGR parameters of a cell's attributes, after a reset.
std::string AttrParams(const VTermScreenCellAttrs& a) {
  std::string s;
  if (a.bold) s += ";1";
  if (a.italic) s += ";3";
  if (a.underline == VTERM_UNDERLINE_SINGLE) s += ";4";
  if (a.underline == VTERM_UNDERLINE_DOUBLE) s += ";21";
  if (a.underline == VTERM_UNDERLINE_CURLY) s += ";4:3";
  if (a.blink) s += ";5";
  if (a.reverse) s += ";7";
  if (a.strike) s += ";9";
  if (a.font) s += ";" + std::to_string(10 + a.font);
  return s;
}

std::string SgrOf(const VTermScreenCell& c) {
  std::string s = "\x1b[0" + AttrParams(c.attrs);
  PutColour(s, c.fg, true);
  PutColour(s, c.bg, false);
  return s + "m";
}

bool Blank(const VTermScreenCell& c) { return c.chars[0] == 0 || c.chars[0] == ' '; }

// What SgrOf writes for a cell, in a form that compares cheaply: a line of
// one pen costs one sequence, not one per cell.
uint64_t ColourKey(const VTermColor& c, bool fg) {
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return 1ull << 40;
  if (VTERM_COLOR_IS_INDEXED(&c)) return (1ull << 32) | c.indexed.idx;
  return (uint64_t{c.rgb.red} << 16) | (uint64_t{c.rgb.green} << 8) | c.rgb.blue;
}

struct Pen {
  unsigned attrs = 0;
  uint64_t fg = 0, bg = 0;
  bool operator==(const Pen&) const = default;
};

Pen PenOf(const VTermScreenCell& c) {
  Pen p;
  p.attrs = (c.attrs.bold ? 1u : 0u) | (c.attrs.italic ? 2u : 0u) | (static_cast<unsigned>(c.attrs.underline) & 3u) << 2 |
            (c.attrs.blink ? 16u : 0u) | (c.attrs.reverse ? 32u : 0u) | (c.attrs.strike ? 64u : 0u) |
            static_cast<unsigned>(c.attrs.font) << 7;
  p.fg = ColourKey(c.fg, true);
  p.bg = ColourKey(c.bg, false);
  return p;
}

// A blank whose pen shows on it (reverse video, a line under or through
// it): a terminal's erase gives erased cells the background colour only.
bool ShowsOnBlank(const VTermScreenCell& c) { return c.attrs.reverse || c.attrs.underline || c.attrs.strike; }

// One line's cells as text with attributes. A run of blanks at its end that
// share one pen is left to an erase with that pen, which gives those cells
// what the terminal gives erased cells; blanks whose pen shows on them are
// written out.
std::string PaintLine(const VTermScreenCell* cells, int n) {
  int last = n - 1;
  bool erasedTail = n > 0 && Blank(cells[n - 1]) && !ShowsOnBlank(cells[n - 1]);
  if (erasedTail) {
    Pen tail = PenOf(cells[n - 1]);
    while (last >= 0 && Blank(cells[last]) && PenOf(cells[last]) == tail) --last;
  }
  std::string out;
  out.reserve(static_cast<size_t>(last + 1) + 16);
  Pen pen;
  bool penSet = false;
  for (int col = 0; col <= last; ++col) {
    const VTermScreenCell& c = cells[col];
    Pen p = PenOf(c);
    if (!penSet || !(p == pen)) {
      out += SgrOf(c);
      pen = p;
      penSet = true;
    }
    if (c.chars[0] == 0 || c.chars[0] == static_cast<uint32_t>(-1)) {
      out += ' ';
    } else {
      for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && c.chars[k]; ++k) PutUtf8(out, c.chars[k]);
    }
    if (c.width == 2) ++col;
  }
  if (last < n - 1) out += SgrOf(cells[n - 1]) + "\x1b[K";  // the pen begins with a reset
  out += "\x1b[0m";
  return out;
}

}  // namespace

void ShellScreen::Parse(const char* data, size_t n) {
  if (!vt) return;
  parsed += n;
  while (n > 0) {
    size_t piece = n < kParsePiece ? n : kParsePiece;
    std::string_view bytes = GuardMarks(guard, data, piece, guarded);
    if (altToMake && altWatch.Sees(bytes.data(), bytes.size())) {
      vterm_screen_enable_altscreen(vs, 1);
      altToMake = false;
    }
    for (size_t at = 0; at < bytes.size(); at += kParsePiece) {
      size_t len = bytes.size() - at < kParsePiece ? bytes.size() - at : kParsePiece;
      vterm_input_write(vt, bytes.data() + at, len);
    }
    data += piece;
    n -= piece;
  }
}

ShellScreen::~ShellScreen() {
  if (vt) vterm_free(vt);
}

void ShellScreen::Open(int r, int c, bool hasAltScreen) {
  rows = r < kMinSize ? kMinSize : r;
  cols = c < kMinSize ? kMinSize : c;
  vt = vterm_new(rows, cols);
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(vt, AnswerCb, this);
  vs = vterm_obtain_screen(vt);
  altToMake = hasAltScreen;
  vterm_screen_set_callbacks(vs, poppedUp ? &kCallbacksUp : &kCallbacksDown, this);
  vterm_screen_reset(vs, 1);
}

void ShellScreen::SetPoppedUp(bool up) {
  if (up && !poppedUp && vt) {  // the kernel drains the copy first
    rowAtPopUp = Cursor().first;
    scrolledCount = scrolledOff.size();
  }
  poppedUp = up;
  if (vs) vterm_screen_set_callbacks(vs, up ? &kCallbacksUp : &kCallbacksDown, this);
}

void ShellScreen::Resize(int r, int c) {
  Drain();
  rows = r < kMinSize ? kMinSize : r;
  cols = c < kMinSize ? kMinSize : c;
  if (vt) vterm_set_size(vt, rows, cols);
}

void ShellScreen::Queue(const char* data, size_t n) {
  queue.append(data, n);
  ScanQueue();
  // Text lines hold nothing the repaint follower looks for: it passes over
  // the run of them that the line scan has found.
  if (repaint.at == RepaintScan::At::kText && repaint.next >= segStart && repaint.next < scanAt) {
    repaint.next = scanAt;
    repaint.lastKind = RepaintScan::Kind::kNone;
  }
  ScanRepaint(repaint, queue.data(), queue.size());
}

bool ShellScreen::GiveBack() {
  if (Queued() || !HoldsMemory()) return false;
  DropFront(repaint, queue.size());
  std::string().swap(queue);
  queueHead = scanAt = segStart = 0;
  malloc_trim(0);
  return true;
}

void ShellScreen::Feed(size_t max) {
  size_t n = Queued() < max ? Queued() : max;
  Parse(queue.data() + queueHead, n);
  queueHead += n;
  if (queueHead == queue.size()) {
    DropFront(repaint, queue.size());
    queue.clear();
    queueHead = scanAt = segStart = 0;
  } else if (queueHead > (1u << 20)) {
    DropFront(repaint, queueHead);
    queue.erase(0, queueHead);
    scanAt = scanAt > queueHead ? scanAt - queueHead : 0;
    segStart = segStart > queueHead ? segStart - queueHead : 0;
    queueHead = 0;
  }
}

namespace {

bool PlainByte(unsigned char c) {
  return (c >= 0x20 && c < 0x7f) || c == '\r' || c == '\n' || c == '\t' || c == '\b';
}

// A colour or erase-line sequence (CSI digits m / K) starting at i; its
// length, 0 when it is none, -1 when the queue ends inside it.
long PenSequence(const std::string& q, size_t i) {
  if (i + 1 >= q.size()) return -1;
  if (q[i + 1] != '[') return 0;
  size_t j = i + 2;
  while (j < q.size() && ((q[j] >= '0' && q[j] <= '9') || q[j] == ';' || q[j] == ':')) ++j;
  if (j >= q.size()) return j - i > 32 ? 0 : -1;
  return (q[j] == 'm' || q[j] == 'K') ? static_cast<long>(j + 1 - i) : 0;
}

// A colour sequence of length len at i that begins with a reset (ESC [ m,
// ESC [ 0 m, ESC [ 0 ; ... m).
bool ResetsPen(const std::string& q, size_t i, size_t len) {
  if (len == 3) return true;
  return q[i + 2] == '0' && (q[i + 3] == ';' || q[i + 3] == 'm');
}

// The colour changes in q[start, end) that still count at end: those after
// the last one that begins with a reset, in order. Every Esc there begins a
// sequence, so they are found from the end; colourAt(i) gives the length of
// the colour sequence at the Esc at i, 0 when it is another.
template <typename ColourAt>
std::string PenLeftBy(const std::string& q, size_t start, size_t end, ColourAt colourAt) {
  std::vector<std::pair<size_t, size_t>> since;  // last first
  for (size_t e = end; e > start;) {
    const void* esc = memrchr(q.data() + start, 0x1b, e - start);
    if (!esc) break;
    size_t i = static_cast<size_t>(static_cast<const char*>(esc) - q.data());
    e = i;
    size_t len = colourAt(i);
    if (len == 0) continue;
    since.emplace_back(i, len);
    if (ResetsPen(q, i, len)) break;  // what came before no longer counts
  }
  std::string pen;
  for (auto at = since.rbegin(); at != since.rend(); ++at) pen.append(q, at->first, at->second);
  return pen;
}

}  // namespace

void ShellScreen::ScanQueue() {
  size_t i = scanAt < queueHead ? queueHead : scanAt;
  if (segStart < queueHead) segStart = queueHead;
  const auto* q = reinterpret_cast<const unsigned char*>(queue.data());
  while (i < queue.size()) {
    // Printable text passes eight bytes at a time.
    if (queue.size() - i >= 8) {
      uint64_t hits = Unprintable(LoadWord(q + i));
      if (!hits) {
        i += 8;
        continue;
      }
      i += FirstHit(hits);
    }
    auto c = q[i];
    if (PlainByte(c)) {
      ++i;
      continue;
    }
    if (c == 0x1b) {
      long len = PenSequence(queue, i);
      if (len < 0) break;  // the rest of it has not come yet
      if (len > 0) {
        i += static_cast<size_t>(len);
        continue;
      }
    }
    segStart = ++i;
  }
  scanAt = i;
}

void ShellScreen::SkipPlainLines(bool plainScroll) {
  constexpr size_t kWorthIt = 256 * 1024;
  if (poppedUp || !plainScroll || Queued() < kWorthIt || !vt) return;
  ScanQueue();
  // The bytes up to the first line end still finish what came before them.
  size_t start = segStart;
  while (start < scanAt && queue[start] != '\n') ++start;
  if (start >= scanAt) return;
  ++start;
  // Enough lines are kept that every row the screen had before them has
  // scrolled away, wherever the cursor stood.
  size_t keep = static_cast<size_t>(2 * rows + 2);
  size_t cut = scanAt;
  while (cut > start && keep > 0) {
    --cut;
    if (queue[cut] == '\n') --keep;
  }
  if (keep > 0 || cut <= start + kWorthIt / 2) return;
  ++cut;  // just past that line end
  if (start > queueHead) Parse(queue.data() + queueHead, start - queueHead);
  // Of the lines passed over only their colour changes count: the pen they
  // leave is the pen the kept lines start with.
  std::string pen = PenLeftBy(queue, start, cut, [this](size_t i) {
    long len = PenSequence(queue, i);
    return len > 0 && queue[i + static_cast<size_t>(len) - 1] == 'm' ? static_cast<size_t>(len) : size_t{0};
  });
  pen += '\r';  // the column the passed-over text ended in
  Parse(pen.data(), pen.size());
  passedOver += cut - start;
  queueHead = cut;
}

void ShellScreen::SkipToLastClear() {
  constexpr size_t kWorthIt = 256 * 1024;
  size_t clear = repaint.lastClear;
  if (poppedUp || Queued() < kWorthIt || !vt || repaint.runStart == RepaintScan::kNone ||
      clear == RepaintScan::kNone || clear < queueHead)
    return;
  // The parser stands in plain text at each Esc of the run.
  size_t from = repaint.runStart > queueHead ? repaint.runStart : queueHead;
  const void* esc = from < clear ? std::memchr(queue.data() + from, 0x1b, clear - from) : nullptr;
  size_t start = esc ? static_cast<size_t>(static_cast<const char*>(esc) - queue.data()) : clear;
  if (clear - start < kWorthIt / 2) return;
  if (start > queueHead) Parse(queue.data() + queueHead, start - queueHead);
  // The colour changes after the last reset before the clear, in order.
  std::string pen = PenLeftBy(queue, start, clear, [this, clear](size_t i) {
    char final = 0;
    size_t len = RepaintSequence(queue.data(), i, clear, final);
    return final == 'm' ? len : size_t{0};
  });
  // What is passed over still counts for the characters that follow it.
  for (size_t at = start; at < clear; at += kParsePiece)
    (void)GuardMarks(guard, queue.data() + at, clear - at < kParsePiece ? clear - at : kParsePiece, guarded);
  Parse(pen.data(), pen.size());
  wrapPending = false;  // the cursor moves home
  wrapRow = wrapCol = -1;
  passedOver += clear - start;
  queueHead = clear;
}

void ShellScreen::PushLine(std::string painted) {
  ++scrolledCount;
  scrolledOff.push_back(std::move(painted));
  if (scrolledOff.size() > kMaxScrolledOff) scrolledOff.pop_front();
}

void ShellScreen::Answer(const char* s, size_t len) {
  // While popped down the terminal itself answers the shell.
  if (!poppedUp || answerFd < 0) return;
  while (len > 0) {
    ssize_t w = write(answerFd, s, len);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    len -= static_cast<size_t>(w);
  }
}

std::string ShellScreen::WrapAndPen(const OutputModes& m, bool relative) {
  std::string out;
  VTermState* state = vterm_obtain_state(vt);
  VTermPos cursor;
  vterm_state_get_cursorpos(state, &cursor);
  // A line written to its last column waits to wrap: writing that cell
  // again leaves the terminal waiting too (not under a line-drawing set,
  // which would change the character).
  VTermScreenCell last;
  if (wrapPending && !m.lineDrawingG0 && !m.shiftedOut && vterm_screen_get_cell(vs, cursor, &last) &&
      last.chars[0] != 0 && cursor.col + last.width == cols) {
    // The column alone, from the start of the line, where the row the
    // terminal has is its own.
    if (relative) out += "\r" + (cursor.col ? "\x1b[" + std::to_string(cursor.col) + "C" : std::string());
    if (m.insertMode) out += "\x1b[4l";
    out += SgrOf(last);
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && last.chars[i]; ++i) PutUtf8(out, last.chars[i]);
    if (m.insertMode) out += "\x1b[4h";
  }
  // The shell's pen as it was.
  VTermScreenCell pen{};
  VTermValue v;
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &v);
  pen.attrs.bold = v.boolean ? 1 : 0;
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &v);
  pen.attrs.underline = static_cast<unsigned>(v.number) & 3;
  vterm_state_get_penattr(state, VTERM_ATTR_ITALIC, &v);
  pen.attrs.italic = v.boolean ? 1 : 0;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &v);
  pen.attrs.reverse = v.boolean ? 1 : 0;
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &v);
  pen.attrs.blink = v.boolean ? 1 : 0;
  vterm_state_get_penattr(state, VTERM_ATTR_STRIKE, &v);
  pen.attrs.strike = v.boolean ? 1 : 0;
  vterm_state_get_penattr(state, VTERM_ATTR_FONT, &v);
  pen.attrs.font = static_cast<unsigned>(v.number) & 15;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
  pen.fg = v.color;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
  pen.bg = v.color;
  std::string sgr = SgrOf(pen);
  sgr.insert(sgr.size() - 1, PenExtras(m));
  out += sgr;
  out += m.cursorHidden ? "\x1b[?25l" : "\x1b[?25h";
  return out;
}

std::string ShellScreen::ResumeBytes(const OutputModes& m, bool placeCursor) {
  Drain();
  std::string out;
  bool region = m.scrollTop || m.scrollBottom;
  // The region and origin mode home the cursor: where it is not placed,
  // it is kept around them.
  bool keep = (region || m.originMode) && !placeCursor && !m.originMode;
  if (keep) out += "\x1b" "7";
  if (region) out += "\x1b[" + std::to_string(m.scrollTop) + ";" + std::to_string(m.scrollBottom) + "r";
  if (keep) out += "\x1b" "8";
  out += ShellModesBytes(m);
  if (placeCursor || m.originMode) {
    out += CursorBytes(m);
  } else {
    // The row is the terminal's own; the column too, but for the carriage
    // return a program may write as it leaves the alternate screen.
    int col = Cursor().second;
    out += "\r" + (col ? "\x1b[" + std::to_string(col) + "C" : std::string());
  }
  out += WrapAndPen(m, true);
  return out;
}

void ShellScreen::PlaceCursor(int row, int col) {
  Drain();
  std::string cup = "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  Parse(cup.data(), cup.size());
  wrapPending = false;
  wrapRow = wrapCol = -1;
}

std::pair<int, int> ShellScreen::Cursor() {
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  return {cursor.row, cursor.col};
}

std::string ShellScreen::RepaintAfterFlood(const OutputModes& m) {
  Drain();
  // The first lines that scrolled off were the screen's own rows above the
  // cursor, as the copy had them: the terminal's go instead, scrolled off
  // the bottom. The rows from the cursor down the output wrote over.
  size_t above = static_cast<size_t>(rowAtPopUp < rows ? rowAtPopUp : rows);
  size_t own = scrolledCount < above ? scrolledCount : above;
  size_t dropped = scrolledCount - scrolledOff.size();
  size_t kept = own > dropped ? own - dropped : 0;
  scrolledOff.erase(scrolledOff.begin(), scrolledOff.begin() + static_cast<long>(kept));
  std::string out = "\x1b[0m\x1b[r\x1b[" + std::to_string(rows) + ";1H" + std::string(own, '\n');
  return out + Repaint(m);
}

std::string ShellScreen::Repaint(const OutputModes& m) {
  Drain();
  std::string out = "\x1b[0m";
  if (m.hasAltScreen) {
    // Entering the alternate screen saves the cursor (and with it, on some
    // terminals, its visibility) for the shell's return to the main screen:
    // it is saved as the main screen has it, before the cursor is hidden.
    out += m.altScreen ? "\x1b[?1049h" : "\x1b[?1049l";
    out += "\x1b[?25l\x1b[r\x1b[H";
  } else {
    // A terminal without one gets its whole screen cleared and painted.
    out += "\x1b[?25l\x1b[r\x1b[H\x1b[2J";
  }
  std::vector<VTermScreenCell> line(static_cast<size_t>(cols));
  bool first = true;
  if (!m.altScreen) {
    for (const std::string& l : scrolledOff) {
      out += l;
      out += "\r\n";
    }
  }
  scrolledOff.clear();
  scrolledCount = 0;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      VTermPos p{row, col};
      vterm_screen_get_cell(vs, p, &line[static_cast<size_t>(col)]);
    }
    if (!first) out += "\r\n";
    first = false;
    out += PaintLine(line.data(), cols);
  }
  if (m.scrollTop || m.scrollBottom)
    out += "\x1b[" + std::to_string(m.scrollTop) + ";" + std::to_string(m.scrollBottom) + "r";
  out += ShellModesBytes(m);
  out += CursorBytes(m);
  out += WrapAndPen(m, false);
  return out;
}

std::string ShellScreen::CursorBytes(const OutputModes& m) {
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  int row = cursor.row + 1;
  if (m.originMode && m.scrollTop > 0) row -= m.scrollTop - 1;
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(cursor.col + 1) + "H";
}

}  // namespace ks
