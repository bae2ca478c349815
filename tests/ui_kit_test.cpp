// The function-key bar, centred printing, the routine trace, the screen
// saver and the small waits, on the headless screen.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/terminal_signals.h"

#include "support/fixture.h"
#include "ui/ui.h"

namespace {

std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

struct UtilityScreen : ::testing::Test {
  kstest::World w;
  std::string Row(int r) { return ks::RowText(w.pf.screen, r); }
  // Fills a row so a test can see whether it was written.
  void Mark(int r) {
    ks::Locate(w.pf.screen, r, 1);
    ks::Print(w.pf.screen, std::string(80, '#'));
  }
};

TEST_F(UtilityScreen, DataScreenBarSpreadsOverTwoRows) {
  Mark(24);
  ks::FunctionKeyBar(w.st, w.pf, "12Q457890nsewudHEIDT", 7 * 8 + 1);
  EXPECT_EQ(Row(25),
            " [Esc]=Quit [F1]=Help [F2]=Export [F4]=TSR [F5]=Start [F7]=Safety [F8]=NewLine  ");
  // "[Ins]" falls beyond column 80.
  EXPECT_EQ(Row(24),
            "[F9]=Print [F10]=Options [Tab] [PgDn] [\x1a] [\x18] [\x19] [\x1b] [PgUp] [Del] [End] "
            "[Home] ");
  for (int r : {24, 25}) {
    EXPECT_EQ(w.pf.screen.cells[r - 1][40].fg, 15);
    EXPECT_EQ(w.pf.screen.cells[r - 1][40].bg, 0);
  }
  EXPECT_EQ(w.pf.screen.fg, 7);  // the screen colour comes from the byte
  EXPECT_EQ(w.pf.screen.bg, 1);
}

TEST_F(UtilityScreen, SafetyOffBarKeepsRowLayout) {
  ks::FunctionKeyBar(w.st, w.pf, "12Q45S90nsewudHEIDT", 7);
  EXPECT_EQ(Row(25),
            " [Esc]=Quit [F1]=Help [F2]=Export [F4]=TSR [F5]=Start [F7]=Delete [S/F7]=Purge  ");
  EXPECT_EQ(Row(24).substr(0, 25), "[F9]=Print [F10]=Options ");
}

TEST_F(UtilityScreen, ShortBarsLeaveRow24AndSpreadGaps) {
  Mark(24);
  // Two captions: one gap of a third of the free 60 columns, the rest at the ends.
  ks::FunctionKeyBar(w.st, w.pf, "Q1", 7);
  EXPECT_EQ(Row(25), Spaces(20) + "[Esc]=Quit " + Spaces(20) + "[F1]=Help" + Spaces(20));
  EXPECT_EQ(Row(24), std::string(80, '#'));
  // Three captions: two equal gaps of half the free space.
  ks::FunctionKeyBar(w.st, w.pf, "91Q", 7);
  EXPECT_EQ(Row(25), "[Esc]=Quit " + Spaces(24) + "[F1]=Help " + Spaces(24) + "[F9]=Print ");
  // One caption is centred.
  ks::FunctionKeyBar(w.st, w.pf, "M", 7);
  EXPECT_EQ(Row(25), Spaces(35) + "[Esc]=Back" + Spaces(35));
  // Letters match case-sensitively; unknown letters add nothing.
  ks::FunctionKeyBar(w.st, w.pf, "qzN", 7);
  EXPECT_EQ(Row(25), Spaces(38) + "[n]" + Spaces(39));
}

TEST_F(UtilityScreen, QuietRunDrawsNothing) {
  w.st.sw.quiet = true;
  Mark(25);
  ks::SetColor(w.pf.screen, 3, 2);
  ks::FunctionKeyBar(w.st, w.pf, "12Q", 9);
  ks::CenterPrint(w.st, w.pf, 25, "hello");
  EXPECT_EQ(Row(25), std::string(80, '#'));
  EXPECT_EQ(w.pf.screen.fg, 3);
}

TEST_F(UtilityScreen, CenterPrintColumns) {
  const std::pair<int, int> cases[] = {{11, 34}, {13, 34}, {15, 32}, {1, 40}, {79, 0}, {80, 1}};
  int row = 1;
  for (auto [len, col] : cases) {
    std::string text(static_cast<size_t>(len), 'x');
    ks::CenterPrint(w.st, w.pf, row, text);
    std::string r = Row(row);
    // Column 0 stands for 79 characters: (80 - 79) / 2 = 0.5 rounds to 0,
    // which the screen takes as column 1.
    EXPECT_EQ(r.find('x'), static_cast<size_t>(col > 0 ? col - 1 : 0)) << len;
    ++row;
  }
  EXPECT_FALSE(w.pf.screen.cursorVisible);
  Mark(11);
  ks::CenterPrint(w.st, w.pf, 10, std::string(80, 'a') + "bbbbb");
  EXPECT_EQ(Row(10), std::string(80, 'a'));
  EXPECT_EQ(Row(11), std::string(80, '#'));  // cut at 80, nothing wraps
}

TEST_F(UtilityScreen, RoutineTagWaitsForAKeyUnderDebug) {
  w.keys.Push("a");
  w.keys.Push("b");
  ks::RoutineTag(w.st, w.pf, "f7s");
  EXPECT_EQ(w.keys.queue.size(), 2u);  // no "/D": nothing at all
  EXPECT_EQ(w.pf.sounds, 0);

  w.st.sw.debug = true;
  ks::Locate(w.pf.screen, 5, 7);
  ks::RoutineTag(w.st, w.pf, "f7s");
  EXPECT_EQ(Row(21), std::string(77, '-') + "f7s");
  EXPECT_EQ(w.keys.queue.size(), 1u);  // one key consumed
  EXPECT_EQ(w.pf.lastSoundHz, 4000);
  EXPECT_EQ(w.pf.screen.row, 5);  // the interrupted screen keeps its cursor
  EXPECT_EQ(w.pf.screen.col, 7);
}

TEST(UtilitySaverTime, TwelveHourText) {
  const std::pair<const char*, const char*> cases[] = {
      {"12:30:00", "12:30 pm"}, {"00:15:00", "12:15 am"}, {"13:05:00", " 1:05 pm"},
      {"09:05:41", " 9:05 am"}, {"11:59:59", "11:59 am"}, {"23:59:00", "11:59 pm"},
      {"10:00:00", "10:00 am"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ks::SaverTimeText(in), out) << in;
}

TEST_F(UtilityScreen, ClockSaverMovesEachMinuteAndEatsTheKey) {
  w.clock.Set(2026, 12, 20, 13, 5, 50);
  int polls = 0, waits = 0;
  std::string firstScreen;
  w.keys.onEmptyPoll = [&] {
    if (++polls == 1) {
      for (int r = 1; r <= 25; ++r) firstScreen += Row(r);
    }
  };
  // Each wait passes on the clock; the key comes once the minute turned.
  w.keys.onWait = [&](int ms) {
    ++waits;
    w.clock.Advance(ms / 1000.0);
    if (w.clock.seconds >= 13 * 3600 + 6 * 60) w.keys.Push("x");
  };
  ks::ScreenSaver(w.st, w.pf, 't');
  EXPECT_NE(firstScreen.find(" 1:05 pm"), std::string::npos);
  EXPECT_EQ(waits, 1);  // one sleep, to just past the minute
  EXPECT_LT(w.clock.seconds, 13 * 3600 + 6 * 60 + 1);
  std::string now;
  int row = 0;
  for (int r = 1; r <= 25; ++r) {
    now += Row(r);
    if (Row(r).find("1:06 pm") != std::string::npos) row = r;
  }
  ASSERT_GT(row, 0);
  EXPECT_EQ(now.find("1:05"), std::string::npos);  // the old text was cleared
  int col = static_cast<int>(Row(row).find(" 1:06")) + 1;
  EXPECT_LE(col, 72);
  EXPECT_TRUE(w.pf.screen.cells[row - 1][col + 1].blink);  // the colon blinks
  EXPECT_FALSE(w.pf.screen.cells[row - 1][col].blink);
  EXPECT_TRUE(w.keys.queue.empty());
}

TEST_F(UtilityScreen, BlankSaverClearsUntilAKey) {
  Mark(3);
  w.keys.Push("k");
  ks::ScreenSaver(w.st, w.pf, 'b');
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(r), Spaces(80));
  EXPECT_TRUE(w.keys.queue.empty());
}

TEST_F(UtilityScreen, WaitSecondsCountsClockSeconds) {
  w.clock.Set(2026, 12, 20, 9, 0, 0);
  ks::WaitSeconds(w.pf, 3);
  double waited = w.clock.seconds - 9 * 3600;
  EXPECT_GE(waited, 2.0);
  EXPECT_LE(waited, 3.1);
}

TEST_F(UtilityScreen, WarningBeepFollowsTheSetting) {
  ks::SetByte(w.st.sb, ks::pos::kWarningSounds, 'n');
  ks::WarningBeep(w.st, w.pf);
  EXPECT_EQ(w.pf.sounds, 0);
  ks::SetByte(w.st.sb, ks::pos::kWarningSounds, 'y');
  ks::WarningBeep(w.st, w.pf);
  EXPECT_EQ(w.pf.sounds, 1);
  EXPECT_EQ(w.pf.lastSoundHz, 1800);
  w.st.sw.quiet = true;
  ks::WarningBeep(w.st, w.pf);
  EXPECT_EQ(w.pf.sounds, 1);
}

}  // namespace

namespace {

// The traced formatters register their tags under "/D": the time text its
// "n2t" with the value and the code, the number formatter "s#" and "S#".
TEST_F(UtilityScreen, TracedFormattersRegisterTheirTags) {
  for (int i = 0; i < 6; ++i) w.keys.Push("a");
  w.st.sw.debug = true;
  EXPECT_EQ(ks::FormatTicks(w.st, w.pf, 54, 'h', 0, 5, true), " 0.30");
  EXPECT_EQ(Row(21), std::string(73, '-') + "n2t 54h");
  EXPECT_EQ(w.keys.queue.size(), 5u);
  EXPECT_EQ(ks::FormatTicks(w.st, w.pf, 54, 'd', 0, 5, true), "0.013");
  EXPECT_EQ(Row(21), std::string(78, '-') + "S#");
  EXPECT_EQ(w.keys.queue.size(), 2u);  // "n2t", "s#" and "S#"

  // A width beyond the limit sounds the tone, "Warning sounds" or not.
  w.st.sw.debug = false;
  w.pf.lastSoundHz = 0;
  EXPECT_EQ(ks::FormatNumber(w.st, w.pf, 5, 20, 2, 0, true, '.', ""), std::string(14, ' ') + "5.00");
  EXPECT_EQ(w.pf.lastSoundHz, 1800);
}

}  // namespace

namespace {

// A time of day that stands still (a frozen faked clock); only the time
// slept moves on.
struct FrozenClock : ks::FixedClock {
  long long slept = 0;
  void SleepMs(int ms) override { slept += ms; }
  long long ElapsedMs() override { return slept; }
};

TEST(UtilityWaits, WaitSecondsEndsWhenTheTimeOfDayStandsStill) {
  kstest::World w;
  FrozenClock frozen;
  w.pf.clock = &frozen;
  ks::WaitSeconds(w.pf, 10);
  EXPECT_GE(frozen.slept, 10000);
  EXPECT_LE(frozen.slept, 10100);
  // After a hang-up nothing waits at all.
  frozen.slept = 0;
  w.pf.endRequested = true;
  ks::WaitSeconds(w.pf, 10);
  EXPECT_EQ(frozen.slept, 0);
}

// A clock that sees the terminal hang up after a second of waiting.
struct HangupClock : FrozenClock {
  void SleepMs(int ms) override {
    FrozenClock::SleepMs(ms);
    if (slept >= 1000) ks::NoteHangup(SIGHUP);
  }
};

TEST(UtilityWaits, AHangupDuringAWaitEndsItAtOnce) {
  kstest::World w;
  HangupClock clock;
  w.pf.clock = &clock;
  ks::WaitSeconds(w.pf, 10);
  ks::ClearHangup();
  EXPECT_LE(clock.slept, 1100);
}

}  // namespace
