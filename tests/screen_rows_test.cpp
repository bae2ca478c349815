// The data screen's rows: repeating keys, dates, narrative and running
// records, the expense column, centring of the full redraw, interruptions.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "support/fixture.h"
#include "ui/ui.h"

using namespace ks;

namespace {

using kstest::kToday;

using kstest::T;

struct Rows : ::testing::Test {
  kstest::World w;
  void SetUp() override { w.Defaults(); }

  void Put(int slot, const std::string& k1, const std::string& k2, int date, int start, int stop,
           float expense = 0) {
    kstest::PutRecord(w.st, slot,
                      {.key1 = k1, .key2 = k2, .date = date, .start = start, .stop = stop, .expense = expense});
  }
  void Show(int current) {
    SetCurrentIndex(w.st, current);
    SetByte(w.st.sb, pos::kRedraw, 'r');
    RefreshScreen(w.st, w.pf);
  }
  std::string Cells(int row, int col, int n) { return RowText(w.pf.screen, row).substr(col - 1, n); }
};

TEST_F(Rows, RepeatingKeysBlankDittoOrShowAll) {
  struct Case {
    char mode;
    std::string hidden;
  };
  const Case cases[] = {
      {'b', std::string(10, ' ')}, {'d', std::string(10, static_cast<char>(250))}, {'a', "ALPHA     "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetByte(w.st.sb, pos::kRepeatingKeys, static_cast<uint8_t>(c.mode));
    Put(45, "ALPHA", "one", kToday, T(8, 0), T(8, 30));
    Put(46, "ALPHA", "two", kToday, T(8, 30), T(9, 0));
    Put(47, "ALPHA", "two", kToday, T(9, 0), T(9, 30));
    Put(48, "ALPHA", "two", kToday, T(9, 30), T(9, 45));
    std::string held(10, static_cast<char>(kPlaceholder));
    Put(49, held, "", kToday, T(9, 45), T(9, 50));
    Put(50, held, "", kToday, T(9, 50), T(9, 55));
    Show(47);  // rows show records 35..50: record s on row s - 30
    ASSERT_EQ(GetWord(w.st.sb, pos::kTopIndex), 35);
    EXPECT_EQ(Cells(15, 1, 10), "ALPHA     ");  // differs from the empty slot above
    EXPECT_EQ(Cells(16, 1, 10), c.hidden);
    EXPECT_EQ(Cells(16, 11, 9), "two      ");  // key 2 differs from record 45
    EXPECT_EQ(Cells(17, 1, 10), "ALPHA     ");  // the cursor row shows its keys
    EXPECT_EQ(Cells(18, 1, 10), c.hidden);
    EXPECT_EQ(Cells(18, 11, 9), c.mode == 'a' ? "two      " : c.hidden.substr(0, 9));
    EXPECT_EQ(Cells(20, 1, 10), held);  // placeholders are always shown
  }
}

TEST_F(Rows, DatesTimesAndTotalsOfOrdinaryNarrativeAndRunningRecords) {
  Put(47, "A", "", kToday - 1, T(9, 0), T(9, 18), 12.5f);
  Put(48, "B", "", kToday, T(9, 0), T(10, 0));
  Put(49, "B", "", kToday, T(9, 0) + 1, T(9, 0) + 1, 3);  // a narrative line
  Put(50, "C", "", kToday, T(10, 0), 0);                   // running
  Show(50);
  // The record before this one on the top row has a date: the top row shows it.
  EXPECT_EQ(Cells(17, 58, 23), "19Dec  9:00  9:18   :18");
  EXPECT_EQ(Cells(17, 51, 6), " 12.50");
  EXPECT_EQ(Cells(18, 58, 23), "20Dec  9:00 10:00  1:00");
  EXPECT_EQ(RecTotal(w.st, 48), T(1, 0));  // a narrative line does not interrupt
  // Same date as the row above: no date; a narrative line: no times, no total.
  EXPECT_EQ(Cells(19, 51, 30), "  3.00" + std::string(24, ' '));
  EXPECT_EQ(Cells(19, 1, 1), " ");  // the same key 1 as the row above
  // Running: its start only, and a blank total.
  EXPECT_EQ(Cells(20, 51, 30), std::string(13, ' ') + "10:00" + std::string(12, ' '));
  EXPECT_EQ(RecTotal(w.st, 50), 0);
}

TEST_F(Rows, ExpenseColumnByDecimalPosition) {
  struct Case {
    char code;
    float value;
    std::string shown;
  };
  const Case cases[] = {{'6', 0, "      "}, {'6', 12.5f, " 12.50"}, {'7', 1234.5f, "1234.5"},
                        {'9', 1234.0f, " 1,234"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SetByte(w.st.sb, pos::kExpenseDecimalPos, static_cast<uint8_t>(c.code));
    Put(50, "A", "", kToday, T(9, 0), T(9, 30), c.value);
    Show(50);
    EXPECT_EQ(Cells(20, 51, 6), c.shown);
  }
  SetByte(w.st.sb, pos::kExpenseDecimalPos, '7');
  Show(50);
  EXPECT_EQ(ReadChar(w.pf.screen, 20, 55), '.');  // 1:76's decimal character in column 55
}

TEST_F(Rows, FullRedrawCentresTheCurrentRecord) {
  w.st.slotCount = 100;
  struct Case {
    int current, top, cursorRow;
  };
  // The bottom row shows current + 7.5 rounded half to even, at most N.
  const Case cases[] = {{10, 3, 12}, {11, 3, 13}, {1, 1, 5}, {100, 85, 20}, {95, 85, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    Show(c.current);
    EXPECT_EQ(GetWord(w.st.sb, pos::kTopIndex), c.top);
    EXPECT_EQ(GetByte(w.st.sb, pos::kCursorRow), c.cursorRow);
    EXPECT_NE(GetByte(w.st.sb, pos::kRedraw), 'r');
  }
}

TEST_F(Rows, InterruptionInsideARecordIsTakenOutAndMarked) {
  SetByte(w.st.sb, pos::kShowInterruptBy, 'b');
  Put(49, "LONG", "", kToday, T(9, 0), T(10, 0));
  Put(50, "CALL", "", kToday, T(9, 20), T(9, 40));
  Show(50);
  EXPECT_EQ(RecTotal(w.st, 49), T(0, 40));
  EXPECT_EQ(Cells(19, 76, 5), "  :40");
  for (int col : {66, 72}) {
    EXPECT_EQ(ReadChar(w.pf.screen, 19, col), ':');
    EXPECT_TRUE(w.pf.screen.cells[18][col - 1].blink);
  }
  EXPECT_FALSE(w.pf.screen.cells[19][65].blink);  // the interruption itself is whole
  EXPECT_EQ(RecTotal(w.st, 50), T(0, 20));

  bool interrupted = false;
  EXPECT_EQ(InterruptedTotal(w.st, 49, interrupted), T(0, 40));
  EXPECT_TRUE(interrupted);

  SetByte(w.st.sb, pos::kShowInterruptBy, '-');
  Show(50);
  EXPECT_EQ(ReadChar(w.pf.screen, 19, 66), '-');
}

TEST_F(Rows, InterruptionsAcrossMidnightAndByRunningRecords) {
  // 23:00 to 01:00, interrupted from 23:30 to 00:30 on the next day's side.
  Put(48, "NIGHT", "", kToday, T(23, 0), T(1, 0));
  Put(49, "BREAK", "", kToday, T(23, 30), T(0, 30));
  bool interrupted = false;
  EXPECT_EQ(InterruptedTotal(w.st, 48, interrupted), T(1, 0));
  EXPECT_TRUE(interrupted);
  // A running record clears the rest of the day from its start.
  Put(49, "RUN", "", kToday, T(23, 30), 0);
  EXPECT_EQ(InterruptedTotal(w.st, 48, interrupted), T(0, 30) + T(1, 0));
  // Only a narrative line after it: nothing is cleared, the bounds count.
  Put(49, "NOTE", "", kToday, T(23, 1), T(23, 1));
  Put(50, "NEXT", "", kToday + 1, T(2, 0), T(3, 0));
  EXPECT_EQ(InterruptedTotal(w.st, 48, interrupted), T(2, 0) + 1);
  EXPECT_FALSE(interrupted);
  // Times beyond the day (a typed 24:30) stay inside the map.
  Put(48, "LATE", "", kToday, T(23, 0), T(24, 30));
  Put(49, "X", "", kToday, T(23, 10), T(24, 40));
  EXPECT_GE(InterruptedTotal(w.st, 48, interrupted), 0);
}

TEST_F(Rows, QuietRunStoresTotalsWithoutDrawing) {
  w.st.sw.quiet = true;
  Put(50, "A", "", kToday, T(9, 0), T(9, 30));
  Show(50);
  EXPECT_EQ(RecTotal(w.st, 50), T(0, 30));
  for (int r = 1; r <= kRows; ++r) EXPECT_EQ(w.Row(r), "") << r;
}

TEST_F(Rows, FrameHasHeadingsAndRules) {
  DrawFrame(w.st, w.pf);
  std::string row3 = RowText(w.pf.screen, 3);
  EXPECT_EQ(row3.substr(50, 7), "Expense");
  EXPECT_EQ(row3.substr(57, 5), " Date");
  EXPECT_EQ(row3.substr(63, 5), "Start");
  EXPECT_EQ(row3.substr(69, 3), "End");
  EXPECT_EQ(row3.substr(75, 5), "Total");
  EXPECT_NE(w.Row(1).find("Kestrune"), std::string::npos);
  EXPECT_EQ(RowText(w.pf.screen, 1).substr(72, 5), " 9:00");
  EXPECT_EQ(w.Row(1).substr(0, 7), "20Dec26");
  for (int col : {1, 11, 20, 25, 51, 58, 64, 70, 76}) {
    EXPECT_EQ(ReadChar(w.pf.screen, 4, col), 209) << col;
    EXPECT_EQ(ReadChar(w.pf.screen, 21, col), 207) << col;
  }
  EXPECT_EQ(ReadChar(w.pf.screen, 4, 2), 205);
}

}  // namespace
