// Timing on the data screen: F5, F6, F7 and its safety, Shift-F7, F8 and the
// total-time unit rules.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "support/fixture.h"

using namespace ks;

namespace {

using kstest::kToday;

using kstest::T;

// A tick is a third of a minute: a ten-minute record spans 30 ticks, so T(9, 0) + 1 is twenty
// seconds past nine. Warning sounds are switched on so that a refused key can be counted in
// w.pf.sounds.
struct Timing : ::testing::Test {
  kstest::World w;
  void SetUp() override {
    w.Defaults();
    SetByte(w.st.sb, pos::kWarningSounds, 'y');
  }
  void Put(int slot, const std::string& k1, int date, int start, int stop) {
    kstest::PutRecord(w.st, slot, {.key1 = k1, .date = date, .start = start, .stop = stop});
  }
  // Setting the index alone leaves the rows as they were. The 'r' makes the refresh do its full
  // redraw, which also works out the top record and the cursor row for the new current record.
  void Show(int current) {
    SetCurrentIndex(w.st, current);
    SetByte(w.st.sb, pos::kRedraw, 'r');
    RefreshScreen(w.st, w.pf);
  }
  // Tells the refusals apart: 15 after a stop on a closed record, 16 after a purge with the safety
  // on, 17 once the ring is full.
  int Saved() { return GetByte(w.st.sb, pos::kSavedHelpNumber); }
  std::string Key1(int slot) { return GetField(w.st, slot, kFKey1); }
};

TEST_F(Timing, StartTwiceInOneTickGivesDistinctStarts) {
  ApplyRedraw(w.st, w.pf, StartRecord(w.st, w.pf, false));
  ApplyRedraw(w.st, w.pf, StartRecord(w.st, w.pf, false));
  int n = w.st.slotCount;
  EXPECT_EQ(RecStart(w.st, n - 1), T(9, 0));
  EXPECT_EQ(RecStart(w.st, n), T(9, 0) + 1);
  EXPECT_EQ(RecDate(w.st, n), kToday);
  EXPECT_EQ(RecStop(w.st, n), 0);
  EXPECT_EQ(Key1(n), std::string(10, static_cast<char>(kPlaceholder)));
  EXPECT_EQ(GetField(w.st, n, kFUser), std::string(26, ' '));
  EXPECT_EQ(CurrentIndex(w.st), n);
  EXPECT_EQ(GetByte(w.st.sb, pos::kCursorRow), 20);
  EXPECT_EQ(GetByte(w.st.sb, pos::kCurrentField), kFKey1);
  EXPECT_EQ(GetByte(w.st.sb, pos::kRecordState), 'o');
  EXPECT_EQ(GetByte(w.st.sb, pos::kChanged), 's');
  EXPECT_EQ(RowText(w.pf.screen, 20).substr(63, 5), " 9:00");
}

TEST_F(Timing, StopInTheStartsTickAddsOneTick) {
  ApplyRedraw(w.st, w.pf, StartRecord(w.st, w.pf, false));
  ApplyRedraw(w.st, w.pf, StopRecord(w.st, w.pf));
  int n = w.st.slotCount;
  EXPECT_EQ(RecStop(w.st, n), T(9, 0) + 1);
  EXPECT_EQ(GetByte(w.st.sb, pos::kRecordState), 'c');
  EXPECT_EQ(RecTotal(w.st, n), 0);  // one tick rounds to no minute
  SetByte(w.st.sb, pos::kPartialUnits, 'a');
  ComputeTotal(w.st, w.pf, 0, n);
  EXPECT_EQ(RecTotal(w.st, n), T(0, 1));
}

TEST_F(Timing, StopOfAStartPushedPastTheClockStaysOnItsDay) {
  // Three starts in one tick take 9:00, 9:00+1 and 9:00+2; stopping the last
  // in that same tick must not read as a stop on the next day.
  for (int i = 0; i < 3; ++i) ApplyRedraw(w.st, w.pf, StartRecord(w.st, w.pf, false));
  ApplyRedraw(w.st, w.pf, StopRecord(w.st, w.pf));
  int n = w.st.slotCount;
  EXPECT_EQ(RecStop(w.st, n), T(9, 0) + 3);
  EXPECT_LT(RecTotal(w.st, n), T(0, 2));
  // A start typed well after the clock on the same day is left to the
  // over-midnight rule.
  SetRecStart(w.st, n - 1, T(9, 30));
  SetCurrentIndex(w.st, n - 1);
  ApplyRedraw(w.st, w.pf, StopRecord(w.st, w.pf));
  EXPECT_EQ(RecStop(w.st, n - 1), T(9, 0));
}

TEST_F(Timing, RecordOverMidnight) {
  w.clock.Set(2026, 12, 20, 23, 58, 0);
  ApplyRedraw(w.st, w.pf, StartRecord(w.st, w.pf, false));
  w.clock.Advance(12 * 60);
  ApplyRedraw(w.st, w.pf, StopRecord(w.st, w.pf));
  int n = w.st.slotCount;
  EXPECT_EQ(RecStart(w.st, n), T(23, 58));
  EXPECT_EQ(RecStop(w.st, n), T(0, 10));
  EXPECT_EQ(RecTotal(w.st, n), T(0, 12));
  EXPECT_EQ(RowText(w.pf.screen, 20).substr(75, 5), "  :12");
}

TEST_F(Timing, StopRefusedWhenNotRunning) {
  Put(50, "DONE", kToday, T(8, 0), T(8, 30));
  Show(50);
  int sounds = w.pf.sounds;
  ApplyRedraw(w.st, w.pf, StopRecord(w.st, w.pf));
  EXPECT_EQ(RecStop(w.st, 50), T(8, 30));
  EXPECT_EQ(Saved(), 15);
  EXPECT_EQ(w.pf.sounds, sounds + 1);
  EXPECT_EQ(w.pf.lastSoundHz, 1800);
}

TEST_F(Timing, UnitRules) {
  struct Case {
    int unit, minimum;
    char mode;
    int minutes, total;
  };
  // With unit 6 and minimum 2 no total falls below 12. 14 minutes are 2.33 units: 'r' and 't' give
  // 2, 'a' gives 3, or 18. Halves go to the even unit under 'r': 15 minutes (2.5) give 12, 21
  // (3.5) give 24. Mode 'a' turns 7 whole minutes at unit 1 into 8, and unit 0 leaves 7 as they
  // are.
  const Case cases[] = {
      {6, 2, 'r', 1, 12},  {6, 2, 't', 1, 12},  {6, 2, 'a', 1, 12},  {6, 2, 'r', 10, 12},
      {6, 2, 't', 10, 12}, {6, 2, 'a', 10, 12}, {6, 2, 'r', 14, 12}, {6, 2, 't', 14, 12},
      {6, 2, 'a', 14, 18}, {6, 2, 'r', 15, 12}, {6, 2, 't', 15, 12}, {6, 2, 'a', 15, 18},
      {6, 0, 'r', 21, 24}, {1, 0, 'a', 7, 8},   {1, 0, 'r', 7, 7},   {0, 0, 'r', 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + c.mode + std::to_string(c.minutes));
    SetByte(w.st.sb, pos::kTimeUnit, static_cast<uint8_t>(c.unit));
    SetByte(w.st.sb, pos::kMinimumUnits, static_cast<uint8_t>(c.minimum));
    SetByte(w.st.sb, pos::kPartialUnits, static_cast<uint8_t>(c.mode));
    Put(50, "A", kToday, T(9, 0), T(9, c.minutes));
    ComputeTotal(w.st, w.pf, 0, 50);
    EXPECT_EQ(RecTotal(w.st, 50), T(0, c.total));
  }
}

TEST_F(Timing, NewLineShiftsAnEarlierLineOneTickLater) {
  Put(48, "TASK", kToday, T(9, 0), T(10, 0));
  Put(49, "TASK", kToday, T(9, 0) + 1, T(9, 0) + 1);  // an earlier narrative line
  Put(50, "NEXT", kToday, T(10, 0), T(11, 0));
  SetByte(w.st.sb, pos::kCurrentField, kFKey1);
  Show(48);
  ApplyRedraw(w.st, w.pf, NewLine(w.st, w.pf));
  EXPECT_EQ(Key1(47), "TASK      ");
  EXPECT_EQ(RecStart(w.st, 47), T(9, 0));
  EXPECT_EQ(RecStart(w.st, 48), T(9, 0) + 1);
  EXPECT_EQ(RecStop(w.st, 48), T(9, 0) + 1);
  EXPECT_EQ(Key1(48), "TASK      ");
  EXPECT_EQ(GetField(w.st, 48, kFUser), std::string(26, ' '));
  EXPECT_EQ(RecStart(w.st, 49), T(9, 0) + 2);
  EXPECT_EQ(RecStop(w.st, 49), T(9, 0) + 2);
  EXPECT_EQ(RecStart(w.st, 50), T(10, 0));  // beyond the shift
  EXPECT_EQ(CurrentIndex(w.st), 48);
  EXPECT_EQ(GetByte(w.st.sb, pos::kCurrentField), kFUser);
  EXPECT_EQ(GetByte(w.st.sb, pos::kCursorCol), 25);
}

TEST_F(Timing, NewLineOnTheOldestSlotLosesNothing) {
  for (int i = 1; i <= 50; ++i) Put(i, "R" + std::to_string(i), kToday, T(1, 0) + 3 * i, T(1, 0) + 3 * i + 1);
  Show(1);
  std::string before = w.st.slot[1];
  ApplyRedraw(w.st, w.pf, NewLine(w.st, w.pf));
  EXPECT_EQ(w.st.slot[1], before);
}

TEST_F(Timing, SafetyArmsFirstAndAMoveDisarmsIt) {
  Put(48, "A", kToday, T(8, 0), T(8, 30));
  Put(49, "B", kToday, T(8, 30), T(9, 0));
  Put(50, "C", kToday, T(9, 0), T(9, 30));
  Show(49);
  ApplyRedraw(w.st, w.pf, DeleteOrArm(w.st, w.pf));
  EXPECT_EQ(GetByte(w.st.sb, pos::kF7Safety), 'd');
  EXPECT_NE(w.Row(25).find("Purge"), std::string::npos);
  EXPECT_TRUE(SlotInUse(w.st, 49));
  ApplyRedraw(w.st, w.pf, KeyDown(w.st, w.pf));
  EXPECT_EQ(GetByte(w.st.sb, pos::kF7Safety), 's');
  ApplyRedraw(w.st, w.pf, DeleteOrArm(w.st, w.pf));  // only arms again
  EXPECT_EQ(Key1(50).substr(0, 1), "C");
  ApplyRedraw(w.st, w.pf, DeleteOrArm(w.st, w.pf));  // deletes record C
  EXPECT_EQ(GetByte(w.st.sb, pos::kF7Safety), 's');
  EXPECT_EQ(Key1(50).substr(0, 1), "B");
  EXPECT_EQ(Key1(49).substr(0, 1), "A");
  EXPECT_FALSE(SlotInUse(w.st, 1));
  EXPECT_EQ(CurrentIndex(w.st), 50);
}

TEST_F(Timing, PurgeEmptiesTheCurrentAndEveryOlderSlot) {
  for (int i = 1; i <= 50; ++i) Put(i, "R" + std::to_string(i), kToday, T(1, 0) + 3 * i, T(1, 0) + 3 * i + 2);
  Show(30);
  EXPECT_EQ(Saved(), 17);  // the ring is full
  ApplyRedraw(w.st, w.pf, PurgeRecords(w.st, w.pf));  // the safety is on
  EXPECT_EQ(Saved(), 16);
  EXPECT_TRUE(SlotInUse(w.st, 30));
  ApplyRedraw(w.st, w.pf, DeleteOrArm(w.st, w.pf));
  SetByte(w.st.sb, pos::kEditedField, kFKey1);  // an edit pending on the record
  ApplyRedraw(w.st, w.pf, PurgeRecords(w.st, w.pf));
  for (int i = 1; i <= 30; ++i) EXPECT_FALSE(SlotInUse(w.st, i)) << i;
  for (int i = 31; i <= 50; ++i) EXPECT_EQ(Key1(i), "R" + std::to_string(i) + "       ") << i;
  EXPECT_EQ(GetByte(w.st.sb, pos::kF7Safety), 's');
}

// A start backdated by ten minutes at 0:05 is 23:55 on the calendar's
// previous day.
TEST_F(Timing, BackdatedStartJustAfterMidnightTakesTheCalendarsPreviousDay) {
  struct Case {
    const char* what;
    int y, m, d;     // today
    int py, pm, pd;  // the day before
  };
  const Case cases[] = {
      {"the world's own day", 2026, 12, 20, 2026, 12, 19},
      {"March after February", 2027, 3, 1, 2027, 2, 28},
      {"March after a leap February", 2028, 3, 1, 2028, 2, 29},
      {"New Year's Day", 2027, 1, 1, 2026, 12, 31},
      {"after a 30-day month", 2027, 5, 1, 2027, 4, 30},
      {"mid-month", 2027, 5, 12, 2027, 5, 11},
  };
  SetByte(w.st.sb, pos::kTimeOutPopUp, 10);  // backdated by ten minutes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::string& slot : w.st.slot) slot = EmptyRecord();
    w.clock.Set(c.y, c.m, c.d, 0, 5, 0);
    ApplyRedraw(w.st, w.pf, StartRecord(w.st, w.pf, true));
    EXPECT_EQ(RecDate(w.st, w.st.slotCount), DayNumber(c.py, c.pm, c.pd)) << c.m << "/" << c.d;
    EXPECT_EQ(RecStart(w.st, w.st.slotCount), T(23, 55));
  }
}

// A start backdated by the idle time never reaches back over a stop the
// records hold (one a script stored while the program was down).
TEST_F(Timing, BackdatedStartBeginsNoEarlierThanTheLastStoredActivity) {
  struct Case {
    const char* what;
    int start, stop;  // of a record of today, 0 for none
    int want;         // the backdated record's start
  };
  const Case cases[] = {
      {"nothing stored today", 0, 0, T(8, 30)},
      {"stopped before the idle time began", T(8, 0), T(8, 20), T(8, 30)},
      {"stopped by a script during the idle time", T(8, 0), T(8, 50), T(8, 50)},
      {"started during the idle time, still running: no stop", T(8, 45), 0, T(8, 30)},
      {"a narrative line takes no time", T(8, 40), T(8, 40), T(8, 30)},
      {"ending after midnight: no stop of today", T(8, 40), T(1, 0), T(8, 30)},
  };
  SetByte(w.st.sb, pos::kTimeOutPopUp, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::string& slot : w.st.slot) slot = EmptyRecord();
    if (c.start) Put(w.st.slotCount, "Script", kToday, c.start, c.stop);
    ApplyRedraw(w.st, w.pf, StartRecord(w.st, w.pf, true));
    // The new record: the one whose primary key is still to be typed.
    int rec = 0;
    for (int i = 1; i <= w.st.slotCount; ++i)
      if (static_cast<uint8_t>(Key1(i)[0]) == kPlaceholder) rec = i;
    ASSERT_GT(rec, 0);
    EXPECT_EQ(RecStart(w.st, rec), c.want);
    EXPECT_EQ(RecDate(w.st, rec), kToday);
    EXPECT_EQ(RecStop(w.st, rec), 0);
  }
  // Without backdating the start is now, whatever the records hold.
  for (std::string& slot : w.st.slot) slot = EmptyRecord();
  Put(w.st.slotCount, "Script", kToday, T(8, 0), T(8, 50));
  ApplyRedraw(w.st, w.pf, StartRecord(w.st, w.pf, false));
  EXPECT_EQ(RecStart(w.st, w.st.slotCount), T(9, 0));
}

TEST_F(Timing, ClockLineShowsTheLastMinuteOfTheDayToItsEnd) {
  struct Case {
    int clock, h, m, s;
    const char* shown;
  };
  // At 23:59:51 and 23:59:59 the nearest tick is already midnight, yet the line must still show
  // 23:59 and the old date. At 23:59:40 the clock is exactly on a tick.
  const Case cases[] = {
      {24, 23, 59, 51, "23:59"}, {24, 23, 59, 59, "23:59"}, {24, 23, 59, 40, "23:59"},
      {12, 23, 59, 55, "11:59"}, {24, 0, 0, 5, " 0:00"},
  };
  for (const Case& c : cases) {
    SetByte(w.st.sb, pos::kClockType, static_cast<uint8_t>(c.clock));
    w.clock.Set(2026, 12, 20, c.h, c.m, c.s);
    ShowClockLine(w.st, w.pf);
    EXPECT_EQ(RowText(w.pf.screen, 1).substr(72, 5), c.shown) << c.h << ":" << c.m << ":" << c.s;
    EXPECT_EQ(RowText(w.pf.screen, 1).substr(0, 7), "20Dec26");
  }
}

}  // namespace

namespace {

// A handler that changed nothing leaves nothing to redraw; one that changed
// the ring or the cursor asks for the refresh and does not run it itself:
// the record state the refresh keeps is the old one until it is applied.
TEST_F(Timing, HandlersSayWhatIsToBeRedrawnAndLeaveTheRefreshToTheirCaller) {
  Put(50, "Open", kToday, T(8, 0), 0);
  Put(49, "Done", kToday, T(7, 0), T(7, 30));
  Show(49);
  using Handler = Redraw (*)(State&, Platform&);
  struct Case {
    const char* what;
    Handler handler;
    Redraw want;
    char stateLeft, stateRefreshed;  // the record state before and after the refresh
  } cases[] = {
      {"F6 on a closed record", StopRecord, Redraw::kNothing, 'c', 'c'},
      {"Shift-F7 with the safety on", PurgeRecords, Redraw::kNothing, 'c', 'c'},
      {"F7 arms the safety", DeleteOrArm, Redraw::kNothing, 'c', 'c'},
      {"Down to the open record", KeyDown, Redraw::kRefresh, 'c', 'o'},
      {"Down past the newest", KeyDown, Redraw::kNothing, 'o', 'o'},
      {"F6 on the open record", StopRecord, Redraw::kRefresh, 'o', 'c'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.handler(w.st, w.pf), c.want);
    EXPECT_EQ(GetByte(w.st.sb, pos::kRecordState), c.stateLeft);
    ApplyRedraw(w.st, w.pf, c.want);
    EXPECT_EQ(GetByte(w.st.sb, pos::kRecordState), c.stateRefreshed);
  }
  EXPECT_EQ(CurrentIndex(w.st), 50);
  EXPECT_NE(RecStop(w.st, 50), 0);
}

}  // namespace
