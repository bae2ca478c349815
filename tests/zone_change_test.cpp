// Records across a change of the local UTC offset count the real time
// between their times, by the C library's zone rules: the real binary's
// quiet runs on the nights the clocks go back and forward, and the rule for
// a span in the repeated hour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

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
