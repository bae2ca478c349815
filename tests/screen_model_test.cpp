// The in-memory screen: printing, wrapping, scrolling, colours.
#include <gtest/gtest.h>

#include "platform/platform.h"

using namespace ks;

TEST(ScreenModel, PrintWrapsAndScrollsAtTheBottom) {
  Screen s;
  Cls(s);
  Locate(s, 25, 79);
  SetColor(s, 14, 1);
  Print(s, "abc");  // "ab" on row 25, wrap scrolls, "c" on the new row 25
  EXPECT_EQ(ReadChar(s, 24, 79), 'a');
  EXPECT_EQ(ReadChar(s, 24, 80), 'b');
  EXPECT_EQ(ReadChar(s, 25, 1), 'c');
  EXPECT_EQ(s.cells[24][0].fg, 14);
  EXPECT_EQ(s.cells[24][79].bg, 1);  // new row in the current colour
}

TEST(ScreenModel, BlinkingColourMarksCells) {
  Screen s;
  SetColor(s, 15 + 16, 0);
  Locate(s, 1, 1);
  Print(s, "x");
  EXPECT_TRUE(s.cells[0][0].blink);
  EXPECT_EQ(s.cells[0][0].fg, 15);
}
