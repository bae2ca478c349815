// Which records --report and --export take on the real binary: every one
// unless the call narrows the dates or the keys, whatever ranges the Print
// and export screens keep; the stored ones only with --ranges=stored. The
// screens say how many records their ranges leave out.
#include <gtest/gtest.h>

#include <fstream>

#include "support/tool_run.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using kstest::PtyScreen;
namespace xkey = kstest::xkey;

// The clock that Run hands over unless told otherwise. It lies before Thursday's and Friday's
// records, so a call that takes all five also takes records dated after the program's today.
constexpr const char* kWednesday = "2026-12-09 15:00:00";

// Start and end share one day, so end must be later than start and no record crosses midnight.
// Nothing is escaped: a key with a quote or a backslash would break the JSON.
std::string JsonRecord(const std::string& k1, const std::string& k2, const std::string& day,
                       const std::string& start, const std::string& end) {
  return "{\"key1\": \"" + k1 + "\", \"key2\": \"" + k2 + "\", \"key3\": \"B\", \"remarks\": \"\", " +
         "\"expense\": 0, \"start\": \"" + day + "T" + start + ":00\", \"end\": \"" + day + "T" + end +
         ":00\"}";
}

// The time on the report's "Total for Report:" line, "" when none.
std::string ReportTotal(const std::string& report) {
  size_t at = report.find("Total for Report:");
  if (at == std::string::npos) return "";
  size_t end = report.find('\r', at);
  // Without a '\r' after the label, end is npos and substr stops at the end of the text. The time
  // is then what follows the last blank, so "Total for Report:   6:40" gives "6:40".
  std::string line = report.substr(at, end - at);
  size_t last = line.find_last_of(' ');
  return line.substr(last + 1);
}

// Counts the quoted field name, which an exported record carries once, so the JSON needs no
// parsing.
int JsonCount(const std::string& json) {
  int n = 0;
  for (size_t at = json.find("\"key1\""); at != std::string::npos; at = json.find("\"key1\"", at + 1)) ++n;
  return n;
}

class CommandRangesE2E : public kstest::ToolRunTest {
 protected:
  // This Run hides the base class's, so the call inside has to name ToolRunTest; unqualified, it
  // would find only this overload.
  kstest::Ran Run(const std::vector<std::string>& args, const std::string& when = kWednesday) {
    return ToolRunTest::Run(args, {}, kstest::Out::kFile, when);
  }
  void Import(const std::string& json) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program reads it. Truncating matters for the second import of a test, which must not carry
    // the first one's records.
    std::ofstream(Path("in.json"), std::ios::trunc) << "[" << json << "]";
    kstest::Ran r = Run({"w", "--import=in.json"});
    // A failure here returns from Import alone; the calling test records it and goes on.
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Monday to Wednesday's records, the Print and export screens visited
  // on Wednesday (their ranges stored), then Thursday's and Friday's
  // records: Thursday's Task sorts after the stored high Task, Friday's
  // Project after the stored high Project.
  void AWeekWithRangesStoredOnWednesday() {
    // These last 120, 45 and 80 minutes, together the 4:05 that --ranges=stored must report later.
    Import(JsonRecord("Acme", "Build", "2026-12-07", "09:00", "11:00") + "," +
           JsonRecord("Acme", "Design", "2026-12-08", "10:00", "10:45") + "," +
           JsonRecord("Nordwind", "Build", "2026-12-09", "13:00", "14:20"));
    {
      PtyScreen t;
      StartDataScreen(t, {"w", "/N"}, true);
      Key(t, xkey::F(9));
      ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
      // All the records so far lie inside the ranges, so the screen has nothing to count.
      EXPECT_EQ(t.Text().find("outside these ranges"), std::string::npos) << t.Text();
      Key(t, xkey::Esc);
      ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
      Key(t, xkey::F(2));
      ASSERT_TRUE(t.WaitForRow(1, "Export")) << t.Text();
      Key(t, xkey::Esc);
      ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
      t.SendEsc();
      // The program must have ended, its ranges stored, before the next import changes the same
      // data file.
      ASSERT_EQ(t.WaitExit(), 0) << t.Text();
    }
    // Another 125 and 30 minutes, which bring the whole file to 400 minutes, or 6:40.
    Import(JsonRecord("Acme", "Test", "2026-12-10", "09:00", "11:05") + "," +
           JsonRecord("Zeta", "Build", "2026-12-11", "08:00", "08:30"));
  }
};

// Bounds take in their own value: --to=2026-12-08 keeps the 8th, 120+45 minutes or 2:45. A range
// may lack one end, and several options must all hold. With --ranges=stored a key narrows further:
// Acme gives 2:45, not 4:50, since Thursday's 125 minutes stay outside the stored ranges.
TEST_F(CommandRangesE2E, EveryRecordUnlessTheCallNarrowsIt) {
  AWeekWithRangesStoredOnWednesday();
  struct Case {
    std::vector<std::string> narrowing;
    std::string total;  // the independent sum of the records' minutes
  } cases[] = {
      {{}, "6:40"},                                              // 120+45+80+125+30
      {{"--from=2026-12-07", "--to=2026-12-31"}, "6:40"},
      {{"--from=2026-12-09"}, "3:55"},                           // 80+125+30
      {{"--to=2026-12-08"}, "2:45"},                             // 120+45
      {{"--key1=Acme"}, "4:50"},                                 // 120+45+125
      {{"--key2=Build..Design"}, "4:35"},                        // 120+45+80+30
      {{"--key1=N.."}, "1:50"},                                  // 80+30
      {{"--key2=..Build"}, "3:50"},                              // 120+80+30
      {{"--key1=Acme", "--key2=Test"}, "2:05"},
      {{"--key1=Acme", "--from=2026-12-08", "--to=2026-12-09"}, "0:45"},
      {{"--ranges=stored"}, "4:05"},                             // as F9 would: Monday to Wednesday
      {{"--ranges=stored", "--key1=Acme"}, "2:45"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"w", "--report"};
    args.insert(args.end(), c.narrowing.begin(), c.narrowing.end());
    kstest::Ran r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReportTotal(r.out), c.total) << ::testing::PrintToString(c.narrowing) << "\n" << r.out;
  }

  struct ExportCase {
    std::vector<std::string> narrowing;
    int records;
  } exports[] = {
      {{}, 5}, {{"--from=2026-12-10"}, 2}, {{"--key1=Acme"}, 3},
      {{"--key2=Build", "--to=2026-12-09"}, 2}, {{"--key2=C..Test"}, 2},
      {{"--key2=C..T"}, 1},  // a bound is a whole value: "T" sorts before "Test" {{"--ranges=stored"}, 3},
  };
  for (const ExportCase& c : exports) {
    // Both formats must pick the same records, so each selection runs once in each.
    for (const char* format : {"--export=json", "--export=comma"}) {
      std::vector<std::string> args{"w", format};
      args.insert(args.end(), c.narrowing.begin(), c.narrowing.end());
      kstest::Ran r = Run(args);
      ASSERT_EQ(r.status, 0) << r.err;
      // The comma layout has one line per record and no heading line, so its newlines are the
      // records.
      int n = std::string(format) == "--export=json"
                  ? JsonCount(r.out)
                  : static_cast<int>(std::count(r.out.begin(), r.out.end(), '\n'));
      EXPECT_EQ(n, c.records) << format << " " << ::testing::PrintToString(c.narrowing) << "\n" << r.out;
    }
  }
}

TEST_F(CommandRangesE2E, PurgeEmptiesOnlyTheRecordsTheKeysAndDatesTook) {
  AWeekWithRangesStoredOnWednesday();
  // Acme up to the 8th is the 120 and the 45 minute record; Acme's Thursday record fails the date
  // and Nordwind's fails the key, so both must stay.
  kstest::Ran r = Run({"w", "--export=json", "--purge", "--key1=Acme", "--to=2026-12-08"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(JsonCount(r.out), 2) << r.out;
  // A new run reads the data file again, which shows that the purge was stored and went no further
  // than the records written out.
  r = Run({"w", "--report"});
  EXPECT_EQ(ReportTotal(r.out), "3:55") << r.out;  // 80+125+30 stay
}

TEST_F(CommandRangesE2E, KeyBoundsThatMakeNoSenseEndWithOneLine) {
  // With a filled data file in place, a missing file cannot be what ends these calls.
  AWeekWithRangesStoredOnWednesday();
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"w", "--report", "--key1=Zeta..Acme"}, "sorts after"},
      {{"w", "--report", "--key2=.."}, "names no bound"},
      {{"w", "--export", "--ranges=screens"}, "--ranges=screens is not known"},
      {{"w", "--key1=Acme"}, "go with --report, --export or --summary"},
      {{"w", "--report", "--key1="}, "--key1 needs a value"},
  };
  for (const Case& c : cases) {
    kstest::Ran r = Run(c.args);
    EXPECT_EQ(r.status, 1) << ::testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Standard output stays empty, so a script that redirects it gets no partial report.
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CommandRangesE2E, PrintAndExportScreensSayHowManyRecordsTheirRangesLeaveOut) {
  AWeekWithRangesStoredOnWednesday();
  PtyScreen t;
  StartDataScreen(t, {"w", "/N"}, true);
  Key(t, xkey::F(9));
  // The two are Thursday's and Friday's records, imported after the ranges were stored.
  ASSERT_TRUE(t.WaitForRow(22, "2 records lie outside these ranges; F3 takes them all in.")) << t.Text();
  Key(t, xkey::F(3));
  // Waiting for the new high Project first makes sure the screen has been redrawn before the next
  // line looks for a text that must be gone.
  ASSERT_TRUE(t.WaitForRow(3, "Zeta")) << t.Text();  // Project high
  EXPECT_EQ(t.Text().find("outside these ranges"), std::string::npos) << t.Text();
  // One record moved out again: the count comes back once the row is left.
  Key(t, xkey::Down);  // Project high
  // Left steps the high Project back from Zeta to Nordwind. Only Zeta's record falls out; Acme's
  // Thursday record stays inside the widened Task and date ranges, hence the singular message.
  Key(t, xkey::Left);
  ASSERT_TRUE(t.WaitForRow(3, "Nordwind")) << t.Text();
  Key(t, xkey::Down);
  ASSERT_TRUE(t.WaitForRow(22, "1 record lies outside these ranges; F3 takes them all in.")) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  Key(t, xkey::F(2));
  // Still two, although Print was just left with one outside: the Export screen keeps ranges of
  // its own, which F3 on Print did not widen.
  ASSERT_TRUE(t.WaitForRow(22, "2 records lie outside these ranges; F3 takes them all in.")) << t.Text();
  Key(t, xkey::F(3));
  // No particular row is awaited here, so the test polls until the message disappears.
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text().find("outside these ranges") == std::string::npos; }))
      << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
}

}  // namespace

namespace {

// The dates the heading names are the dates asked for, also where a date's
// packed bytes hold the fill character (11 December 2026, 12 April 2026)
// and on days before May 1989.
TEST_F(CommandRangesE2E, ReportHeadingNamesTheDatesAsked) {
  // One record on each of three days; the oldest and the newest supply whichever end of the
  // heading a call leaves open.
  Import(JsonRecord("Acme", "Build", "1985-03-05", "09:00", "10:00") + "," +
         JsonRecord("Acme", "Build", "2026-04-12", "09:00", "10:00") + "," +
         JsonRecord("Acme", "Build", "2026-12-11", "09:00", "10:00"));
  // With --to=1985-12-31 alone, the low end is the first record's day, but the high end is the
  // date asked for, though no record lies on it. Days below ten are padded with a blank, as in "
  // 5Mar85".
  struct Case {
    std::vector<std::string> args;
    std::string heading;
  } cases[] = {
      {{"--from=2026-12-11", "--to=2026-12-11"}, "& From 11Dec26 To 11Dec26"},
      {{"--from=2026-04-12", "--to=2026-04-12"}, "& From 12Apr26 To 12Apr26"},
      {{"--from=1985-03-05", "--to=1985-03-05"}, "& From  5Mar85 To  5Mar85"},
      {{}, "& From  5Mar85 To 11Dec26"},
      {{"--to=1985-12-31"}, "& From  5Mar85 To 31Dec85"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"w", "--report"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    kstest::Ran r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.heading), std::string::npos) << c.heading << "\n" << r.out;
  }
}

}  // namespace
