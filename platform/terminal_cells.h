// What the terminal shows of the screen model, and which cells changed since
// the last flush: the display sends only those.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ks {

// A cell as the terminal shows it: the Unicode glyph, foreground 0..15,
// background 0..15 (8..15 only when blink is off and bit 7 brightens the
// background), blink.
struct ShownCell {
  char32_t ch = U' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool blink = false;
  bool operator==(const ShownCell&) const = default;
};

ShownCell ShowCell(const Cell& c, bool blinkEnabled);

// Rows of the screen a terminal of terminalRows shows: kRows when it has
// that many, kMinRows for one row less, 0 when it is too small.
int ShownRowsFor(int terminalRows);
// True when a terminal of rows x cols can show the screen.
bool TerminalFits(int rows, int cols);
// The two lines of the notice a terminal too small for the screen shows.
std::string TooSmallNotice();                        // "The program needs 80 x 24."
std::string TerminalSizeLine(int rows, int cols);   // "This terminal: 70 x 20."
// The screen row (1-based) shown on terminal row t (1-based) when the
// terminal shows shownRows rows and the screen spares spareRow.
int ScreenRowOn(int t, int shownRows, int spareRow);
// The terminal row (1-based) that shows screen row row, 0 when it is left out.
int TerminalRowOf(int row, int shownRows, int spareRow);

// The terminal's copy of the screen, by terminal row. Invalid after a clear, a resize or a
// shell run: the next flush then sends every cell.
struct ShadowScreen {
  std::array<std::array<ShownCell, kCols>, kRows> cells{};
  bool valid = false;
};

// A run of changed cells on one row (0-based row and column).
struct CellRun {
  int row = 0;
  int col = 0;
  int len = 0;
  bool operator==(const CellRun&) const = default;
};

// The runs of cells where what the terminal should show of the screen
// (shownRows rows, without the spare row when fewer than kRows) differs
// from the shadow, in terminal order (rows are terminal rows); the shadow
// is brought up to date.
std::vector<CellRun> TakeChanges(ShadowScreen& shadow, const Screen& s, int shownRows = kRows);

}  // namespace ks
