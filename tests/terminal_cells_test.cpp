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
