// The wall clock's stand-in (KESTRUNE_NOW): every form it takes, the local
// time it reads a date in, the values it refuses, and a started clock that
// the processes of one run share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/platform.h"
#include "support/tool_run.h"

namespace {

// Runs the body with TZ set to zone, restoring the zone afterwards.
class InZone {
 public:
  explicit InZone(const char* zone) {
    if (const char* tz = std::getenv("TZ")) saved_ = tz, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

constexpr double kDec20At0900Utc = 1797757200;  // 2026-12-20 09:00:00 UTC

TEST(WallClockStandIn, ReadsEachFormInLocalTime) {
  struct Case {
    const char* zone;
    const char* text;
    double machineNow;
    bool frozen;
    double at, shift;
  } cases[] = {
      {"UTC0", "", 0, false, 0, 0},
      {"UTC0", "2026-12-20 09:00:00", 5, true, kDec20At0900Utc, 0},
      {"UTC0", "2026-12-20 09:00:45", 5, true, kDec20At0900Utc + 45, 0},
      {"UTC0", "@2026-12-20 09:00:00", kDec20At0900Utc - 100.5, false, 0, 100.5},
      {"UTC0", "+3600", 7, false, 0, 3600},
      {"UTC0", "-1.5", 7, false, 0, -1.5},
      // Local time, with the offset in force then: summer time in July.
      {"Europe/Berlin", "2026-12-20 10:00:00", 0, true, kDec20At0900Utc, 0},
      {"Europe/Berlin", "2026-07-01 12:00:00", 0, true, 1782900000, 0},
      {"America/New_York", "2026-12-20 04:00:00", 0, true, kDec20At0900Utc, 0},
  };
  for (const Case& c : cases) {
    InZone zone(c.zone);
    ks::WallClockStandIn got;
    ASSERT_TRUE(ks::ParseWallClockStandIn(c.text, c.machineNow, got)) << c.text;
    EXPECT_EQ(got.frozen, c.frozen) << c.text;
    EXPECT_DOUBLE_EQ(got.at, c.at) << c.zone << " " << c.text;
    EXPECT_DOUBLE_EQ(got.shift, c.shift) << c.text;
  }
}

TEST(WallClockStandIn, RefusesWhatIsNotADateAndTime) {
  InZone zone("UTC0");
  for (const char* text : {"2026-13-01 00:00:00", "2026-02-29 10:00:00", "2026-12-20 24:00:00",
                           "2026-12-20 09:00", "2026-12-20 09:00:45x", "20-12-2026 09:00:00", "@", "+", "+1h",
                           "tomorrow", "@2026-12-20"}) {
    ks::WallClockStandIn got;
    EXPECT_FALSE(ks::ParseWallClockStandIn(text, 0, got)) << text;
  }
}

class WallClockRun : public kstest::ToolRunTest {};

// A bad value ends the run before it touches anything, with the value named.
TEST_F(WallClockRun, ABadValueEndsTheRunWithStatusTwo) {
  kstest::Ran r = Run({"work", "/X", "/O"}, {}, kstest::Out::kFile, "2026-12-32 09:00:00");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("KESTRUNE_NOW=2026-12-32 09:00:00"), std::string::npos) << r.err;
  EXPECT_FALSE(std::ifstream(Path("work.dat")).good());
}

// A started clock runs from its start: a record opened by a quiet run at a
// started clock carries that date and time.
TEST_F(WallClockRun, AStartedClockRunsFromItsStart) {
  ASSERT_EQ(Run({"work", "/X", "/K"}, {{"KSK1", "Acme"}}, kstest::Out::kFile, "@2026-12-20 08:00:00").status, 0);
  kstest::Ran r = Run({"work", "--status=%1 %e"}, {}, kstest::Out::kFile, "2026-12-20 09:30:00");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Acme 1:30\n");
}

}  // namespace
