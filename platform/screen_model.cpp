// The in-memory text screen: cursor, colour, printing with wrap and scroll.
#include <algorithm>

#include "platform/platform.h"

namespace ks {

void Locate(Screen& s, int row, int col) {
  s.row = std::clamp(row, 1, kRows);
  s.col = std::clamp(col, 1, kCols);
}

void Locate(Screen& s, int row, int col, bool visible) {
  Locate(s, row, col);
  s.cursorVisible = visible;
}

void CursorShape(Screen& s, int start, int end) {
  s.scanStart = std::clamp(start, 0, 7);
  s.scanEnd = std::clamp(end, 0, 7);
}

void SetColor(Screen& s, int fg, int bg) {
  s.fg = std::clamp(fg, 0, 31);
  // The second modulo brings negative values into 0..7: -1 gives 7, and 9 gives 1.
  s.bg = ((bg % 8) + 8) % 8;
}

static Cell Blank(const Screen& s) {
  Cell c;
  c.ch = ' ';
  c.fg = static_cast<uint8_t>(s.fg & 15);
  c.bg = static_cast<uint8_t>(s.bg);
  // Foregrounds 16..31 are colours 0..15 with blink: 20 gives colour 4, blinking only while
  // blinkEnabled is set.
  c.blink = s.fg >= 16 && s.blinkEnabled;
  return c;
}

static void ScrollUp(Screen& s) {
  // Copying from the top down reads each row before it is overwritten.
  for (int r = 0; r + 1 < kRows; ++r) s.cells[r] = s.cells[r + 1];
  s.cells[kRows - 1].fill(Blank(s));
}

static void LineEnd(Screen& s) {
  s.col = 1;
  if (s.row >= kRows) {
    ScrollUp(s);
    s.row = kRows;
  } else {
    ++s.row;
  }
}

void Print(Screen& s, std::string_view text, bool newline) {
  Cell c = Blank(s);
  // A row's part at a time: the characters up to the row's end, then the
  // wrap to the next row.
  size_t at = 0;
  while (at < text.size()) {
    // The wrap waits for a further character: after a full row the column rests at kCols + 1, so
    // text that just fills the bottom row does not scroll the screen by itself.
    if (s.col > kCols) LineEnd(s);
    const size_t n = std::min(text.size() - at, static_cast<size_t>(kCols - s.col + 1));
    Cell* cell = s.cells[static_cast<size_t>(s.row - 1)].data() + (s.col - 1);
    for (size_t i = 0; i < n; ++i) {
      c.ch = static_cast<unsigned char>(text[at + i]);
      cell[i] = c;
    }
    at += n;
    s.col += static_cast<int>(n);
  }
  // After a full row the wrap is still pending, so this moves down one row, not two.
  if (newline) LineEnd(s);
}

void PrintGlyph(Screen& s, char32_t glyph) {
  Print(s, "?");
  // Print wraps before it writes, so row is still that of the "?" and the column is one past it:
  // written in column 1, it leaves col 2, which gives index 0.
  s.cells[static_cast<size_t>(s.row - 1)][static_cast<size_t>(s.col - 2)].glyph = glyph;
}

void Cls(Screen& s) {
  Cell c = Blank(s);
  for (auto& r : s.cells) r.fill(c);
  s.row = 1;
  s.col = 1;
  s.spareRow = kRows;
}

void SetSpareRow(Screen& s, int row) { s.spareRow = std::clamp(row, 1, kRows); }

uint8_t ReadChar(const Screen& s, int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return 0;
  return s.cells[row - 1][col - 1].ch;
}

std::string RowText(const Screen& s, int row) {
  std::string out;
  if (row < 1 || row > kRows) return out;
  for (const Cell& c : s.cells[row - 1]) out += static_cast<char>(c.ch);
  return out;
}

}  // namespace ks
