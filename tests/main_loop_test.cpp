// The main loop on the headless screen: keys, the idle clock, the screen
// saver and its midnight rule, and the F4 refusal.
#include <algorithm>
#include <cmath>

#include "app_fixture_test.h"
#include "platform/keys.h"
#include "store/store.h"

namespace {

using apptest::Slots;
using apptest::StartWorld;
using apptest::StopOf;

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Feeds one key per empty poll, each after the clock moved on a minute.
struct KeyScript {
  std::vector<std::string> keys;
  size_t next = 0;
  void Install(StartWorld& w) {
    w.keys.onEmptyPoll = [this, &w] {
      if (next >= keys.size()) return;
      w.clock.Advance(60);
      w.keys.Push(keys[next++]);
    };
  }
};

TEST(MainLoop, StartTypeAndStopReachTheDataFile) {
  StartWorld w;
  KeyScript script;
  script.keys = {ks::KeyF(5), "Z", "o", "r", "k", ks::KeyF(6), ks::kKeyEsc};
  w.beforeLoop = [&] { script.Install(w); };
  ASSERT_EQ(w.Run({w.Path("work")}), 0);
  int found = 0;
  for (const std::string& s : Slots(kstest::FileBytes(w.Path("work.dat")))) {
    if (Trimmed(s.substr(0, 10)) != "Zork") continue;
    ++found;
    EXPECT_GT(StopOf(s), 0);
  }
  EXPECT_EQ(found, 1);
}

TEST(MainLoop, ClockLineIsRedrawnOncePerTwentySecondStep) {
  StartWorld w;
  int polls = 0, redraws = 0;
  long lastTick = -1;
  bool twiceInOneTick = false;
  w.beforeLoop = [&] {
    ks::Locate(w.pf.screen, 1, 73);
    ks::Print(w.pf.screen, "X");
    w.keys.onEmptyPoll = [&] {
      if (ks::ReadChar(w.pf.screen, 1, 73) != 'X') {
        long tick = ks::NowTicks(w.pf);
        if (tick == lastTick) twiceInOneTick = true;
        lastTick = tick;
        ++redraws;
        int row = w.pf.screen.row, col = w.pf.screen.col;
        ks::Locate(w.pf.screen, 1, 73);
        ks::Print(w.pf.screen, "X");
        ks::Locate(w.pf.screen, row, col);
      }
      w.clock.Advance(5);
      if (++polls == 40) w.keys.Push(ks::kKeyEsc);
    };
  };
  ASSERT_EQ(w.Run({w.Path("work")}), 0);
  EXPECT_FALSE(twiceInOneTick);
  EXPECT_GE(redraws, 9);   // 200 s of idling
  EXPECT_LE(redraws, 11);
}

// Left alone, the data screen sleeps from one clock step to the next: each
// wait ends just after the 20-second value changes, three waits a minute.
TEST(MainLoop, IdleDataScreenSleepsUntilTheNextClockStep) {
  StartWorld w;
  int waits = 0, longest = 0;
  std::vector<int> ticks;
  w.beforeLoop = [&] {
    ks::SetByte(w.st.sb, ks::pos::kScreenSaverDelay, 60);
    w.keys.onWait = [&](int ms) {
      ++waits;
      longest = std::max(longest, ms);
      w.clock.Advance(ms / 1000.0);
      if (w.clock.seconds >= 9 * 3600 + 10 * 60) w.keys.Push(ks::kKeyEsc);
    };
    w.keys.onEmptyPoll = [&] { ticks.push_back(ks::NowTicks(w.pf)); };
  };
  ASSERT_EQ(w.Run({w.Path("work")}), 0);
  EXPECT_GE(waits, 29);  // ten minutes
  EXPECT_LE(waits, 32);
  EXPECT_LE(longest, 21 * 1000);
  // Every wait ended on the next 20-second value, none skipped (the first
  // two looks come before any wait: the loop's own poll and the idle loop's).
  for (size_t i = 2; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], ticks[i - 1] + 1) << i;
}

// Runs the loop idle from the given time with a one-way saver watch: when
// the screen goes blank the data file must already hold the session, a key
// ends the saver, and Esc follows once the data screen is back.
struct SaverRun {
  double saverAt = -1;            // clock seconds when the blank screen was seen
  int saverDay = 0;
  size_t fileSizeAtSaver = 0;
  std::string keyBefore, keyAfter;  // the newest record's primary key

  void Run(StartWorld& w, int delayMinutes) {
    bool back = false;
    w.beforeLoop = [&, delayMinutes] {
      ks::SetByte(w.st.sb, ks::pos::kScreenSaverDelay, static_cast<uint8_t>(delayMinutes));
      ks::SetByte(w.st.sb, ks::pos::kScreenSaveDisplay, 'b');
      w.keys.onEmptyPoll = [&] {
        bool blank = w.Row(25).empty() && w.Row(1).empty();
        if (blank && saverAt < 0) {
          saverAt = w.clock.seconds;
          saverDay = w.clock.day;
          fileSizeAtSaver = kstest::FileBytes(w.Path("work.dat")).size();
          keyBefore = w.st.slot[w.st.slotCount].substr(0, 10);
          for (char& c : keyBefore)
            if (c == '\0') c = ' ';
          w.keys.Push("x");
          return;
        }
        if (saverAt >= 0 && !blank && !back) {
          back = true;
          w.keys.Push(ks::kKeyEsc);
          return;
        }
        w.clock.Advance(20);
      };
    };
    ASSERT_EQ(w.Run({w.Path("work")}), 0);
    // The exit stores any pending edit: a typed "x" would show here.
    std::vector<std::string> slots = Slots(kstest::FileBytes(w.Path("work.dat")));
    if (!slots.empty()) keyAfter = slots.back().substr(0, 10);
  }
};

TEST(MainLoop, ScreenSaverStoresFirstAndSwallowsItsKey) {
  StartWorld w;
  SaverRun run;
  run.Run(w, 1);
  ASSERT_GE(run.saverAt, 0);
  // One minute is 3 ticks; the saver needs one step more than the delay.
  EXPECT_GE(run.saverAt, 9 * 3600 + 80);
  EXPECT_LT(run.saverAt, 9 * 3600 + 120);
  EXPECT_EQ(run.fileSizeAtSaver, 80u * (8 + 50));
  EXPECT_EQ(run.keyAfter, run.keyBefore);  // "x" was not typed into the record
}

TEST(MainLoop, IdleTimeCountsFromMidnight) {
  StartWorld w;
  w.clock.Set(2026, 12, 20, 23, 58, 0);
  SaverRun run;
  run.Run(w, 5);
  ASSERT_GE(run.saverAt, 0);
  EXPECT_EQ(run.saverDay, 21);
  EXPECT_GT(run.saverAt, 5 * 60);
  EXPECT_LT(run.saverAt, 6 * 60);
}

TEST(MainLoop, PopDownShowsItsRefusalAtTheNextKey) {
  StartWorld w;
  std::string helpRows;
  w.beforeLoop = [&] {
    w.keys.Push(ks::KeyF(4));
    w.keys.Push(ks::kKeyRight);
    w.keys.onEmptyPoll = [&] {
      if (!helpRows.empty()) return;
      helpRows = w.Row(22) + w.Row(23) + w.Row(24);
      w.keys.Push(ks::kKeyEsc);
    };
  };
  ASSERT_EQ(w.Run({w.Path("work")}), 0);
  EXPECT_NE(helpRows.find("not able to pop down"), std::string::npos) << helpRows;
}

}  // namespace

// The report and the export read the records' stored totals: F9 and F2
// bring every record's total up to date first, also the sample records
// that were never drawn on the data screen.
TEST(MainLoop, PrintAndExportScreensSeeEveryRecordsTotal) {
  for (const std::string& key : {ks::KeyF(9), ks::KeyF(2)}) {
    StartWorld w;
    KeyScript script;
    script.keys = {key, ks::kKeyEsc, ks::kKeyEsc};
    w.beforeLoop = [&] { script.Install(w); };
    ASSERT_EQ(w.Run({w.Path("work")}), 0);
    int timed = 0;
    for (const std::string& s : Slots(kstest::FileBytes(w.Path("work.dat")))) {
      if (apptest::StartOf(s) == 0 || StopOf(s) <= apptest::StartOf(s)) continue;
      ++timed;
      EXPECT_GT(apptest::PairAt(s, 61), 0) << Trimmed(s.substr(0, 50));
    }
    EXPECT_EQ(timed, 16);
  }
}
