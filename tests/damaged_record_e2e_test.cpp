// A record whose date, start or stop bytes were damaged on the disk (values
// the program never stores) on the real binary: it takes no time from the
// records before it, counts in no report, summary, export or status line,
// is counted on standard error, and its bytes stay in the data file through
// the runs that read it and the quiet run that stores it.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/store.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using kstest::Ran;

class DamagedRecordE2E : public kstest::ToolRunTest {
 protected:
  // Three records of 17 and 18 December: "Short" 8:00-9:00, "Night"
  // 22:00-6:00 across midnight (480 minutes), "Broken" 14:00-15:00, whose
  // eight bytes of date, start, stop and total (record bytes 55-62) are
  // then replaced by damage.
  std::string Damaged(const std::string& damage) {
    std::filesystem::remove(Path("work.dat"));
    Write("three.json",
          "[{\"key1\":\"Short\",\"start\":\"2026-12-17T08:00:00\",\"end\":\"2026-12-17T09:00:00\"},"
          "{\"key1\":\"Night\",\"start\":\"2026-12-17T22:00:00\",\"end\":\"2026-12-18T06:00:00\"},"
          "{\"key1\":\"Broken\",\"start\":\"2026-12-18T14:00:00\",\"end\":\"2026-12-18T15:00:00\"}]");
    Ran r = Run({"work", "--import=three.json"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string dat = kstest::FileBytes(Path("work.dat"));
    const size_t at = dat.find("Broken");
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return std::string();
    dat.replace(at + 54, damage.size(), damage);
    Write("work.dat", dat);
    return dat.substr(at, ks::kRecordLen);
  }
};

// The line of text that holds what, without its line end; "" for none.
std::string LineWith(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  if (at == std::string::npos) return std::string();
  const size_t from = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
  std::string line = text.substr(from, text.find('\n', at) - from);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string Pairs(int date, int start, int stop) {
  return ks::PackInt255(date) + ks::PackInt255(start) + ks::PackInt255(stop);
}

TEST_F(DamagedRecordE2E, ItTakesNoTimeCountsNowhereAndKeepsItsBytes) {
  const int dec18 = ks::DayNumber(2026, 12, 18), from = 14 * 180, to = 15 * 180;
  struct Case {
    std::string name, damage;
  };
  const std::vector<Case> cases = {
      {"every byte", "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8"},
      {"30 February", Pairs(ks::DayNumber(2026, 2, 30), from, to)},
      {"a year past 2050", Pairs(ks::DayNumber(2051, 1, 1), from, to)},
      {"a start past the day", Pairs(dec18, 5000, to)},
      {"a start past the day, running", Pairs(dec18, 5000, 0)},
      {"running since yesterday, a start past the day", Pairs(ks::DayNumber(2026, 12, 19), 5000, 0)},
      {"a stop of no base-255 pair", Pairs(dec18, from, 0).substr(0, 4) + "\x01\xff"},
      {"a date of no base-255 pair", "\x1b\xff" + Pairs(dec18, from, to).substr(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string record = Damaged(c.damage);
    ASSERT_FALSE(record.empty());
    const std::string file = kstest::FileBytes(Path("work.dat"));
    const std::string counted = "1 damaged record of work.dat left out";

    Ran r = Run({"work", "--export=csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Night,,,,0.00,2026-12-17,22:00,06:00,480,8.00"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Broken"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(counted), std::string::npos) << r.err;
    for (const char* format : {"--export=json", "--export=comma", "--export=ics"}) {
      r = Run({"work", format});
      EXPECT_EQ(r.out.find("Broken"), std::string::npos) << format << "\n" << r.out;
      EXPECT_NE(r.err.find(counted), std::string::npos) << format << ": " << r.err;
    }

    r = Run({"work", "--report"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Broken"), std::string::npos) << r.out;
    EXPECT_TRUE(EndsWith(LineWith(r.out, "22:00"), "22:00  6:00  8:00")) << r.out;
    EXPECT_TRUE(EndsWith(LineWith(r.out, "Total for Report:"), " 9:00")) << r.out;
    EXPECT_NE(r.err.find(counted), std::string::npos) << r.err;

    r = Run({"work", "--summary=week", "--from=2026-12-14"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Broken"), std::string::npos) << r.out;
    EXPECT_NE(LineWith(r.out, "Night").find(" 8:00 "), std::string::npos) << r.out;
    EXPECT_NE(LineWith(r.out, "Total").find(" 9:00 "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(counted), std::string::npos) << r.err;

    r = Run({"work", "--status"});  // nothing runs, and nothing today
    EXPECT_EQ(r.out, "today 0:00\n");
    EXPECT_NE(r.err.find(counted), std::string::npos) << r.err;

    EXPECT_EQ(kstest::FileBytes(Path("work.dat")), file) << "the runs that read changed the file";
    // A quiet run stores the file; the damaged record's bytes stay as they
    // were (wherever the sort puts the record).
    r = Run({"work", "/X/N"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(kstest::FileBytes(Path("work.dat")).find(record), std::string::npos);
    EXPECT_NE(Run({"work", "--export=csv"}).out.find(",22:00,06:00,480,8.00"), std::string::npos);
  }
}

// On the data screen: a damaged date sorted last is not taken for the newest
// record (whose date after today ends the program as a clock gone back),
// the record before it keeps its time and the damaged one shows no total.
TEST_F(DamagedRecordE2E, TheDataScreenOpensAndShowsItWithoutATotal) {
  const std::string record = Damaged("\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8");
  ASSERT_FALSE(record.empty());
  kstest::PtyScreen t;
  StartDataScreen(t, {"work", "/N"}, true, {}, kNow);
  EXPECT_EQ(t.Text().find("Time does not go backwards"), std::string::npos) << t.Text();
  const std::string night = LineWith(t.Text(), "Night"), broken = LineWith(t.Text(), "Broken");
  EXPECT_TRUE(EndsWith(night, "22:00  6:00  8:00")) << t.Text();
  EXPECT_FALSE(broken.empty()) << t.Text();
  EXPECT_LT(broken.size(), 75u) << t.Text();  // nothing in the total column
  t.SendEsc();
  EXPECT_EQ(t.WaitExit(), 0) << t.Text();
  EXPECT_NE(kstest::FileBytes(Path("work.dat")).find(record), std::string::npos);
}

}  // namespace
