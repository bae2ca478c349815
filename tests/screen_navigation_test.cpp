// Moving through the ring: Up, Down, PgUp, PgDn, Home, End and what the
// refresh does with the result.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "support/fixture.h"

using namespace ks;

namespace {

using kstest::kToday;

struct Navigation : ::testing::Test {
  kstest::World w;
  State& st = w.st;
  void SetUp() override {
    w.Defaults();
    SetByte(st.sb, pos::kWarningSounds, 'y');
  }
  // Records in slots from..slotCount, each with its own key 1 and ten minutes.
  void Fill(int from) {
    for (int i = from; i <= st.slotCount; ++i) {
      kstest::PutRecord(st, i, {.key1 = "K" + std::to_string(i), .date = kToday, .start = 3 * 10 * i,
                                .stop = 3 * 10 * i + 30});
    }
  }
  void Show(int current) {
    SetCurrentIndex(st, current);
    SetByte(st.sb, pos::kRedraw, 'r');
    RefreshScreen(st, w.pf);
  }
  int Top() { return GetWord(st.sb, pos::kTopIndex); }
  int Row() { return GetByte(st.sb, pos::kCursorRow); }
};

TEST_F(Navigation, DownAndUpMoveOneRecordAndRemember) {
  Fill(1);
  Show(40);
  int top = Top();
  ApplyRedraw(st, w.pf, KeyDown(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 41);
  EXPECT_EQ(GetWord(st.sb, pos::kPreviousIndex), 40);
  EXPECT_EQ(Row(), 41 + 5 - top);
  EXPECT_EQ(Top(), top);  // no redraw for a move inside the rows
  ApplyRedraw(st, w.pf, KeyUp(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 40);
  EXPECT_EQ(GetWord(st.sb, pos::kPreviousIndex), 41);
}

TEST_F(Navigation, DownAtTheLastRecordOnlyBeeps) {
  Fill(1);
  Show(50);
  int sounds = w.pf.sounds;
  ApplyRedraw(st, w.pf, KeyDown(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 50);
  EXPECT_EQ(w.pf.sounds, sounds + 1);
  SetByte(st.sb, pos::kWarningSounds, 'n');
  ApplyRedraw(st, w.pf, KeyDown(st, w.pf));
  EXPECT_EQ(w.pf.sounds, sounds + 1);
}

TEST_F(Navigation, LeavingTheRowsRedrawsCentred) {
  Fill(1);
  Show(28);  // records 21..36 on the rows, current on row 12
  ASSERT_EQ(Top(), 21);
  for (int i = 0; i < 7; ++i) ApplyRedraw(st, w.pf, KeyUp(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 21);
  EXPECT_EQ(Top(), 21);
  EXPECT_EQ(Row(), 5);
  ApplyRedraw(st, w.pf, KeyUp(st, w.pf));  // row 4 is outside: the redraw centres record 20
  EXPECT_EQ(CurrentIndex(st), 20);
  EXPECT_EQ(Top(), 13);
  EXPECT_EQ(Row(), 12);
  Show(3);
  for (int i = 0; i < 5; ++i) ApplyRedraw(st, w.pf, KeyUp(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 1);  // clamped at the first record
}

TEST_F(Navigation, PagingAndEnd) {
  st.slotCount = 100;
  Fill(1);
  Show(50);
  ApplyRedraw(st, w.pf, KeyPgDn(st, w.pf));  // half a page below the bottom row's record
  int afterDown = CurrentIndex(st);
  EXPECT_GT(afterDown, 50);
  EXPECT_GE(afterDown, Top());
  EXPECT_LE(afterDown, Top() + 15);
  ApplyRedraw(st, w.pf, KeyPgUp(st, w.pf));
  EXPECT_LT(CurrentIndex(st), afterDown);
  EXPECT_EQ(GetByte(st.sb, pos::kF7Safety), 's');

  Show(97);  // within half a page of the end: to the newest, with a beep
  int sounds = w.pf.sounds;
  ApplyRedraw(st, w.pf, KeyPgDn(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 100);
  EXPECT_EQ(Row(), 20);
  EXPECT_EQ(w.pf.sounds, sounds + 1);

  SetByte(st.sb, pos::kCurrentField, kFExpense);
  Show(30);
  ApplyRedraw(st, w.pf, KeyEnd(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 100);
  EXPECT_EQ(Row(), 20);
  EXPECT_EQ(CurrentField(st), kFKey1);
  EXPECT_EQ(GetByte(st.sb, pos::kCursorCol), 1);
  EXPECT_EQ(GetWord(st.sb, pos::kPreviousIndex), 30);
}

TEST_F(Navigation, PgDnMovesByTheHalfPage) {
  st.slotCount = 100;
  Fill(1);
  Show(50);  // centred: record 50 on row 12
  int cur = CurrentIndex(st), row = Row();
  ApplyRedraw(st, w.pf, KeyPgDn(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), cur - row + st.halfPage + 20);
}

TEST_F(Navigation, PgDnToTheNewestOnScreenPutsTheSafetyBack) {
  st.slotCount = 100;
  Fill(1);
  Show(97);  // record 100 is on the bottom row: PgDn does not redraw
  ApplyRedraw(st, w.pf, DeleteOrArm(st, w.pf));
  ASSERT_EQ(GetByte(st.sb, pos::kF7Safety), 'd');
  ApplyRedraw(st, w.pf, KeyPgDn(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 100);
  EXPECT_EQ(GetByte(st.sb, pos::kF7Safety), 's');
  ApplyRedraw(st, w.pf, DeleteOrArm(st, w.pf));  // only arms: record 100 stays
  EXPECT_EQ(GetField(st, 100, kFKey1).substr(0, 4), "K100");
}

TEST_F(Navigation, HomeGoesToTheOldestRecordsInUse) {
  Fill(40);  // 11 records: too few
  Show(50);
  ApplyRedraw(st, w.pf, KeyHome(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 50);

  Fill(21);  // 30 records after 20 empty slots: the sort counts 20 / 5
  Show(50);
  ASSERT_EQ(GetByte(st.sb, pos::kEmptySlots5), 4);
  ApplyRedraw(st, w.pf, KeyHome(st, w.pf));
  EXPECT_EQ(CurrentIndex(st), 20);
  EXPECT_EQ(GetWord(st.sb, pos::kTopIndex), 13);
}

TEST_F(Navigation, RefreshRevealsARepeatedKeyOnTheCursorRow) {
  Fill(1);
  for (int i = 45; i <= 50; ++i) st.slot[i].replace(0, 3, "SAM");
  Show(50);
  ApplyRedraw(st, w.pf, KeyUp(st, w.pf));
  ApplyRedraw(st, w.pf, KeyUp(st, w.pf));  // record 48 on row 18, shown blank by the full redraw
  EXPECT_EQ(RowText(w.pf.screen, 18).substr(0, 3), "SAM");
  EXPECT_EQ(RowText(w.pf.screen, 17).substr(0, 3), "   ");
  SetByte(st.sb, pos::kChanged, 129);
  RefreshScreen(st, w.pf);
  EXPECT_EQ(GetByte(st.sb, pos::kChanged), 's');
}

}  // namespace
