// What the terminal display would send: only the cells that changed.
#include <gtest/gtest.h>

#include "platform/terminal_cells.h"

namespace ks {
namespace {

TEST(TerminalCells, FirstFlushSendsAllThenOnlyChanges) {
  Screen s;
  ShadowScreen shadow;
  std::vector<CellRun> all = TakeChanges(shadow, s);
  ASSERT_EQ(all.size(), static_cast<size_t>(kRows));
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(all[r], (CellRun{r, 0, kCols}));
  EXPECT_TRUE(TakeChanges(shadow, s).empty());

  Locate(s, 3, 10);
  Print(s, "abc");
  s.cells[3][0].fg = 14;           // a colour change alone counts
  s.cells[3][79].ch = 'x';
  std::vector<CellRun> runs = TakeChanges(shadow, s);
  std::vector<CellRun> want = {{2, 9, 3}, {3, 0, 1}, {3, 79, 1}};
  EXPECT_EQ(runs, want);
  EXPECT_TRUE(TakeChanges(shadow, s).empty());

  // Writing the same bytes again sends nothing.
  Locate(s, 3, 10);
  Print(s, "abc");
  EXPECT_TRUE(TakeChanges(shadow, s).empty());

  shadow.valid = false;  // after a resize or a shell run
  EXPECT_EQ(TakeChanges(shadow, s).size(), static_cast<size_t>(kRows));
}

TEST(TerminalCells, TerminalRowsToScreenRows) {
  const std::pair<int, int> sizes[] = {{60, 25}, {25, 25}, {24, 24}, {23, 0}, {1, 0}};
  for (auto [rows, shown] : sizes) EXPECT_EQ(ShownRowsFor(rows), shown) << rows;
  // {terminal row, spare row, screen row shown there on 24 rows}
  const int cases[][3] = {{1, 2, 1}, {2, 2, 3}, {23, 2, 24}, {24, 2, 25},
                          {20, 21, 20}, {21, 21, 22}, {23, 24, 23}, {24, 24, 25}};
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenRowOn(c[0], 24, c[1]), c[2]) << c[0] << " spare " << c[1];
    EXPECT_EQ(TerminalRowOf(c[2], 24, c[1]), c[0]) << c[2] << " spare " << c[1];
    EXPECT_EQ(ScreenRowOn(c[0], 25, c[1]), c[0]);
  }
  EXPECT_EQ(TerminalRowOf(2, 24, 2), 0);   // left out
  EXPECT_EQ(TerminalRowOf(2, 25, 2), 2);
}

// On 24 rows the spare row is not sent and the rows below it, the key bar
// on row 25 last, come one higher; a screen that names another spare row
// sends the rows whose place changed.
TEST(TerminalCells, TwentyFourRowsLeaveOutTheSpareRow) {
  Screen s;
  for (int r = 1; r <= kRows; ++r) s.cells[r - 1][0].ch = static_cast<uint8_t>('A' + r - 1);
  SetSpareRow(s, 2);
  ShadowScreen shadow;
  std::vector<CellRun> all = TakeChanges(shadow, s, 24);
  ASSERT_EQ(all.size(), 24u);
  EXPECT_EQ(all.back(), (CellRun{23, 0, kCols}));
  std::string shown;
  for (int t = 0; t < 24; ++t) shown += static_cast<char>(shadow.cells[t][0].ch);
  EXPECT_EQ(shown, "ACDEFGHIJKLMNOPQRSTUVWXY");

  SetSpareRow(s, 21);  // rows 3..21 move down one place
  std::vector<CellRun> moved = TakeChanges(shadow, s, 24);
  ASSERT_EQ(moved.size(), 19u);
  EXPECT_EQ(moved.front(), (CellRun{1, 0, 1}));
  EXPECT_EQ(moved.back(), (CellRun{19, 0, 1}));
  EXPECT_EQ(static_cast<char>(shadow.cells[20][0].ch), 'V');
  EXPECT_EQ(static_cast<char>(shadow.cells[23][0].ch), 'Y');

  Cls(s);  // a cleared screen names no row: row 25 is the one left out
  EXPECT_EQ(s.spareRow, kRows);
}

TEST(TerminalCells, BlinkBitIsBlinkOrBrightBackground) {
  Screen s;
  ShadowScreen shadow;
  s.cells[0][5].blink = true;
  s.cells[0][5].bg = 1;
  TakeChanges(shadow, s);
  EXPECT_TRUE(shadow.cells[0][5].blink);
  EXPECT_EQ(shadow.cells[0][5].bg, 1);
  s.blinkEnabled = false;  // intensity: only the blinking cell changes
  std::vector<CellRun> want = {{0, 5, 1}};
  EXPECT_EQ(TakeChanges(shadow, s), want);
  EXPECT_FALSE(shadow.cells[0][5].blink);
  EXPECT_EQ(shadow.cells[0][5].bg, 9);
}

TEST(TerminalCells, GlyphsOfCodePage437) {
  Cell c;
  const std::pair<uint8_t, char32_t> glyphs[] = {
      {0, U' '}, {24, U'↑'}, {25, U'↓'}, {26, U'→'}, {27, U'←'}, {18, U'↕'}, {127, U'⌂'},
      {'A', U'A'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xDB, U'█'}, {0x82, U'é'}, {0xE1, U'ß'}, {0xFF, U'\u00A0'}};
  for (auto [byte, glyph] : glyphs) {
    c.ch = byte;
    EXPECT_EQ(ShowCell(c, true).ch, glyph) << int(byte);
  }
}

}  // namespace
}  // namespace ks
