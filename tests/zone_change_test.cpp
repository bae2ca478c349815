// Records across a change of the local UTC offset count the real time
// between their times, by the C library's zone rules: the real binary's
// quiet runs on the nights the clocks go back and forward, and the rule for
// a span in the repeated hour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/calendar.h"
#include "platform/zone_rules.h"
#include "support/program_dir.h"
#include "support/tool_run.h"

namespace {

constexpr const char* kZone = "Europe/Berlin";  // back on 25 Oct 2026 03:00, on on 29 Mar 2026 02:00

bool ZoneKnown() { return std::filesystem::exists(std::string("/usr/share/zoneinfo/") + kZone); }

class ZoneChangeE2E : public kstest::ToolRunTest {};

TEST_F(ZoneChangeE2E, ARecordAcrossTheChangeCountsTheRealTime) {
  if (!ZoneKnown()) GTEST_SKIP() << "no zone data for " << kZone;
  struct Case {
    std::string key, start, stop;
    int minutes;
  } cases[] = {
      {"Back", "2026-10-25 00:30:00", "2026-10-25 03:00:00", 210},     // 2:30 on the clock
      {"Forward", "2026-03-29 01:30:00", "2026-03-29 03:30:00", 60},   // 2:00 on the clock
      {"Plain", "2026-10-26 00:30:00", "2026-10-26 03:00:00", 150},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run({"z", "/X", "/K"}, {{"TZ", kZone}, {"KSK1", c.key}}, kstest::Out::kFile, c.start).status, 0);
    ASSERT_EQ(Run({"z", "/X", "/S", "/N"}, {{"TZ", kZone}, {"KSK1", c.key}}, kstest::Out::kFile, c.stop).status, 0);
  }
  const std::string json = Run({"z", "--export=json"}, {{"TZ", kZone}}).out;
  for (const Case& c : cases) {
    const size_t at = json.find("\"key1\": \"" + c.key + "\"");
    ASSERT_NE(at, std::string::npos) << json;
    const std::string line = json.substr(at, json.find('\n', at) - at);
    EXPECT_NE(line.find("\"minutes\": " + std::to_string(c.minutes) + "}"), std::string::npos) << line;
  }
}

// The zone stands in for the C library's rules through TZ.
class ZoneShift : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ZoneKnown()) GTEST_SKIP() << "no zone data for " << kZone;
    const char* old = std::getenv("TZ");
    saved_ = old ? old : "";
    had_ = old != nullptr;
    setenv("TZ", kZone, 1);
    tzset();
  }
  void TearDown() override {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool had_ = false;
};

constexpr int H(int h, int m) { return h * 3600 + m * 60; }

TEST_F(ZoneShift, RealLessWallClockSecondsAcrossTheChanges) {
  struct Case {
    int y, m, d, start, stop;
    long shift;
    const char* why;
  } cases[] = {
      {2026, 10, 25, H(0, 30), H(3, 0), 3600, "back: the repeated hour passes twice"},
      {2026, 10, 25, H(2, 30), H(2, 15), -H(23, 0), "in the repeated hour, one reading: 45 minutes"},
      {2026, 10, 25, H(2, 15), H(2, 30), 0, "both in the repeated hour: two readings, the wall clock"},
      {2026, 10, 25, H(0, 30), H(2, 30), 0, "the stop in the repeated hour: two readings"},
      {2026, 10, 24, H(22, 0), H(4, 0), 3600, "over midnight into the change"},
      {2026, 3, 29, H(1, 30), H(3, 30), -3600, "forward: the skipped hour never passes"},
      {2026, 3, 29, H(1, 0), H(2, 30), 0, "a stop in the skipped hour: 3:30, as the C library reads it"},
      {2026, 7, 1, H(9, 0), H(17, 0), 0, "no change"},
      {2026, 7, 1, H(17, 0), H(9, 0), 0, "no change, the next day"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ks::ZoneShiftSeconds(c.y, c.m, c.d, c.start, c.stop), c.shift) << c.why;
}

// A zone that moved its standard time back (Moscow, 26 Oct 2014 02:00 back to
// 01:00, no summer time on either side) repeats an hour as a summer time's
// end does, and a span in it reads the same way: two readings, the wall clock.
TEST_F(ZoneShift, AStandardTimeMovedBackRepeatsItsHourAsSummerTimeDoes) {
  if (access("/usr/share/zoneinfo/Europe/Moscow", R_OK) != 0) GTEST_SKIP() << "no zone data for Europe/Moscow";
  setenv("TZ", "Europe/Moscow", 1);
  tzset();
  struct Case {
    int start, stop;
    long shift;
    const char* why;
  } cases[] = {
      {H(0, 30), H(2, 30), 3600, "the repeated hour passes twice"},
      {H(1, 0), H(2, 30), 0, "the start in the repeated hour: two readings"},
      {H(1, 15), H(1, 30), 0, "both in the repeated hour: two readings"},
      {H(0, 30), H(1, 30), 0, "the stop in the repeated hour: two readings"},
      {H(2, 30), H(5, 0), 0, "after the change"},
  };
  for (const Case& c : cases) EXPECT_EQ(ks::ZoneShiftSeconds(2014, 10, 26, c.start, c.stop), c.shift) << c.why;
}

}  // namespace

namespace {

// mktime left on the offset of the day before the date or of the day
// after: it reads a time in a repeated or skipped hour by the offset of its
// call before.
void LeaveMktimeOn(int y, int m, int d, bool after) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d + (after ? 2 : -1);
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  std::mktime(&tm);
}

void UseZone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
}

}  // namespace

// A stop at the midnight that ends the day (tick 4320) is the next day's
// 00:00, one instant: a span from the repeated hour to it reads the same
// whatever the C library read before.
TEST_F(ZoneShift, TheMidnightEndingTheDayIsTheNextDaysFirstInstant) {
  struct Case {
    int m, d, start;
    long shift;
    const char* why;
  } cases[] = {
      {10, 25, H(2, 20), 0, "the start in the repeated hour: two readings"},
      {10, 25, H(0, 30), 3600, "the repeated hour passes twice"},
      {10, 24, H(9, 0), 0, "the night before the change"},
      {3, 29, H(1, 0), -3600, "the skipped hour never passes"},
      {3, 29, H(2, 30), -3600, "a start in the skipped hour: 3:30, as the C library reads it"},
      {7, 1, H(9, 0), 0, "no change"},
  };
  for (const Case& c : cases)
    for (bool after : {false, true}) {
      LeaveMktimeOn(2026, c.m, c.d, after);
      EXPECT_EQ(ks::ZoneShiftSeconds(2026, c.m, c.d, c.start, 86400), c.shift) << c.why << (after ? ", after" : "");
      LeaveMktimeOn(2026, c.m, c.d, after);
      EXPECT_EQ(ks::ZoneShiftSecondsByRule(2026, c.m, c.d, c.start, 86400), c.shift) << c.why << (after ? ", after" : "");
    }
}

// A time in a skipped hour (or day) reads the same whatever the C library
// read before: as it reads it after a time of the day before. 02:30 on
// Berlin's night forward is 03:30, and so in zones that call both offsets
// standard time (Moscow's last change forward, Apia's skipped day), where
// mktime alone reads it by the offset of its call before. Dublin, whose
// winter time is the one its data call summer time, reads it back.
TEST_F(ZoneShift, ATimeInASkippedHourReadsTheSameWhateverWasReadBefore) {
  struct Case {
    const char* zone;
    int y, m, d, start, stop;
    long shift;
    const char* why;
  } cases[] = {
      {kZone, 2026, 3, 29, H(2, 30), H(4, 0), -3600, "02:30 is 03:30: half an hour"},
      {kZone, 2026, 3, 28, H(22, 0), H(2, 30), 0, "a stop at 02:30 is 03:30: the wall clock"},
      {"Europe/Moscow", 2011, 3, 27, H(2, 20), H(14, 50) + 40, -3600, "02:20 is 03:20"},
      {"Europe/Moscow", 2011, 3, 26, H(23, 0), H(2, 30), 0, "a stop at 02:30 is 03:30: the wall clock"},
      {"Pacific/Apia", 2011, 12, 30, H(9, 0), H(17, 0), 0, "a day that never was, read as the next"},
      {"Pacific/Apia", 2011, 12, 29, H(22, 0), H(1, 0), 0, "into the day that never was: the wall clock"},
      {"Pacific/Apia", 2011, 12, 29, H(22, 0), H(22, 0), 0, "the next day's 22:00 is the 31st's: a day"},
      {"Europe/Dublin", 2026, 3, 29, H(0, 0), H(1, 30), -3600, "01:30 is 00:30: half an hour"},
  };
  for (const Case& c : cases) {
    if (access((std::string("/usr/share/zoneinfo/") + c.zone).c_str(), R_OK) != 0) continue;
    UseZone(c.zone);
    for (bool after : {false, true}) {
      LeaveMktimeOn(c.y, c.m, c.d, after);
      EXPECT_EQ(ks::ZoneShiftSeconds(c.y, c.m, c.d, c.start, c.stop), c.shift) << c.zone << ": " << c.why;
      LeaveMktimeOn(c.y, c.m, c.d, after);
      EXPECT_EQ(ks::ZoneShiftSecondsByRule(c.y, c.m, c.d, c.start, c.stop), c.shift) << c.zone << ": " << c.why;
    }
  }
}

// Spans answered from a stretch of days seen to keep one offset: in the
// order a run asks, with the stretch grown towards a change, across it,
// from the far side, and left behind when TZ names another zone.
TEST_F(ZoneShift, ASpanInAStretchSeenBeforeReadsAsTheRuleReadsIt) {
  struct Step {
    const char* zone;
    int y, m, d, start, stop;
    long shift;
  } steps[] = {
      {kZone, 2026, 10, 20, H(9, 0), H(17, 0), 0},
      {kZone, 2026, 10, 23, H(9, 0), H(17, 0), 0},
      {kZone, 2026, 10, 24, H(9, 0), H(17, 0), 0},
      {kZone, 2026, 10, 24, H(22, 0), H(4, 0), 3600},  // grown into the change
      {kZone, 2026, 10, 25, H(0, 30), H(3, 0), 3600},
      {kZone, 2026, 10, 25, H(2, 30), H(2, 15), -H(23, 0)},
      {kZone, 2026, 10, 31, H(9, 0), H(17, 0), 0},
      {kZone, 2026, 10, 26, H(0, 30), H(3, 0), 0},  // back towards the change, from after it
      {kZone, 2026, 10, 25, H(9, 0), H(17, 0), 0},
      {kZone, 2026, 10, 25, H(0, 0), H(0, 0), 3600},
      {kZone, 2026, 11, 1, H(0, 30), H(3, 0), 0},
      {"America/New_York", 2026, 11, 1, H(0, 30), H(3, 0), 3600},  // New York goes back that night
      {"America/New_York", 2026, 11, 2, H(9, 0), H(17, 0), 0},
      {kZone, 2026, 11, 1, H(0, 30), H(3, 0), 0},
      {kZone, 2026, 3, 28, H(22, 0), H(4, 0), -3600},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2026, 3, 28, H(22, 0), H(4, 0), -3600},  // its own rules: by the rule
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2026, 7, 1, H(9, 0), H(17, 0), 0},
      {"UTC", 2026, 3, 29, H(1, 30), H(3, 30), 0},
      {kZone, 2026, 3, 29, H(1, 30), H(3, 30), -3600},
  };
  for (const Step& s : steps) {
    UseZone(s.zone);
    EXPECT_EQ(ks::ZoneShiftSeconds(s.y, s.m, s.d, s.start, s.stop), s.shift)
        << s.zone << " " << s.y << "-" << s.m << "-" << s.d << " " << s.start << ".." << s.stop;
  }
}

// Every day of a year in zones with unusual changes (half an hour at Lord
// Howe, two hours at Troll, a skipped day at Apia, a standard time moved
// back at Moscow), read forwards and backwards: the answers the rule gives.
TEST_F(ZoneShift, EveryDayOfAYearReadsAsTheRuleReadsIt) {
  struct Zone {
    const char* name;
    int year;
  } zones[] = {{kZone, 2026}, {"Australia/Lord_Howe", 2026}, {"Antarctica/Troll", 2026},
               {"Pacific/Apia", 2011}, {"Europe/Moscow", 2014}};
  const int starts[] = {H(0, 0), H(0, 30), H(1, 15), H(2, 0), H(2, 30), H(3, 0), H(9, 0), H(22, 30)};
  const int lengths[] = {H(0, 20), H(1, 0), H(2, 0), H(8, 0), H(23, 40)};
  for (const Zone& z : zones) {
    if (access((std::string("/usr/share/zoneinfo/") + z.name).c_str(), R_OK) != 0) continue;
    UseZone(z.name);
    for (int backwards = 0; backwards < 2; ++backwards) {
      int mismatches = 0;
      for (int n = 0; n < 365; ++n) {
        const ks::CivilDate c =
            ks::CivilFromDays(ks::DaysFromCivil(z.year, 1, 1) + (backwards ? 364 - n : n));
        for (int start : starts)
          for (int length : lengths) {
            const int stop = (start + length) % 86400;
            const long rule = ks::ZoneShiftSecondsByRule(c.year, c.month, c.day, start, stop);
            if (ks::ZoneShiftSeconds(c.year, c.month, c.day, start, stop) != rule && ++mismatches <= 5)
              ADD_FAILURE() << z.name << " " << c.year << "-" << c.month << "-" << c.day << " " << start << ".."
                            << stop << ": " << rule << " by the rule";
          }
      }
      EXPECT_EQ(mismatches, 0) << z.name << (backwards ? " backwards" : " forwards");
    }
  }
}
