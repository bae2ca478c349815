// Records the stored rules make long are kept as the rules say, and the
// user is told, on the real binary: a stop typed before the start ends the
// next day; a record left running on an earlier day is closed at 24 hours
// (the help area says which, a quiet run says it on standard error).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_dir.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class LongRecordNoticeE2E : public kstest::ToolRunTest {
 protected:
  void StartAt(PtyScreen& t, const std::string& when, std::vector<std::string> args) {
    StartDataScreen(t, std::move(args), true, {}, when);
  }
  std::string Json() { return Run({"a", "--export=json"}).out; }
  // The help area's rows as one text, the breaks between rows as blanks.
  static std::string HelpArea(PtyScreen& t) {
    std::string all;
    for (int row = 22; row <= 24; ++row) {
      std::string r = t.Row(row);
      while (!r.empty() && r.back() == ' ') r.pop_back();
      if (!r.empty()) all += (all.empty() ? "" : " ") + r;
    }
    return all;
  }
};

constexpr const char* kClosed = "left running on an earlier day was closed at 24 hours: 18Dec26 16:00 Acme.";

TEST_F(LongRecordNoticeE2E, AQuietRunThatClosesARecordLeftRunningSaysSoAndEndsZero) {
  ASSERT_EQ(Run({"a", "/X", "/K"}, {{"KSK1", "Acme"}}, kstest::Out::kFile, "2026-12-18 16:00:00").status, 0);
  kstest::Ran r = Run({"a", "/X", "/N"}, {}, kstest::Out::kFile, "2026-12-21 09:00:00");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, std::string("kestrune: A record ") + kClosed + "\n");
  EXPECT_NE(Json().find("\"start\": \"2026-12-18T16:00:00\", \"end\": \"2026-12-19T15:59:40\""), std::string::npos)
      << Json();
  // Said once: the next run finds nothing to close.
  r = Run({"a", "/X", "/N"}, {}, kstest::Out::kFile, "2026-12-21 10:00:00");
  EXPECT_EQ(r.err, "");
}

TEST_F(LongRecordNoticeE2E, TheDataScreenSaysWhichRecordWasClosedAt24Hours) {
  ASSERT_EQ(Run({"a", "/X", "/K"}, {{"KSK1", "Acme"}}, kstest::Out::kFile, "2026-12-18 16:00:00").status, 0);
  PtyScreen t;
  StartAt(t, "2026-12-21 09:00:00", {"a", "/N"});
  EXPECT_TRUE(t.WaitUntil([&] { return HelpArea(t) == std::string("A record ") + kClosed; })) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
}

// A stop typed over Acme's 9:00 to 18:00 keeps the stored rules and is told:
// before the start it is the next day's; on the start the record has no
// time left and reads as a note line.
TEST_F(LongRecordNoticeE2E, AStopTypedBeforeOrOnTheStartIsToldOnTheHelpArea) {
  struct Case {
    const char* digits;
    const char* note;
    const char* stored;
  };
  const Case cases[] = {
      {"0800", "This record ends the next day: its stop 8:00 lies before its start 9:00, 23:00 in all.",
       "\"end\": \"2026-12-22T08:00:00\", \"minutes\": 1380"},
      {"0900", "This record now has no time: its stop 9:00 is its start, so it reads as a note line.",
       "\"end\": \"2026-12-21T09:00:00\", \"minutes\": 0"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Path("a.dat"));
    Write("in.json",
          "[{\"key1\": \"Acme\", \"key2\": \"Build\", \"key3\": \"B\", \"remarks\": \"\", \"expense\": 0, "
          "\"start\": \"2026-12-21T09:00:00\", \"end\": \"2026-12-21T18:00:00\"}]");
    ASSERT_EQ(Run({"a", "--import=in.json"}, {}, kstest::Out::kFile, "2026-12-21 19:00:00").status, 0);
    PtyScreen t;
    StartAt(t, "2026-12-21 19:00:00", {"a", "/N"});
    ASSERT_TRUE(t.WaitForText("Acme")) << t.Text();
    for (int i = 0; i < 7; ++i) Key(t, xkey::Enter);  // to the stop time
    // The fourth digit fills the field, which is then stored.
    for (char d : std::string(c.digits)) Key(t, std::string(1, d));
    EXPECT_TRUE(t.WaitUntil([&] { return HelpArea(t).find(c.note) == 0; })) << c.digits << "\n" << t.Text();
    t.SendEsc();
    ASSERT_EQ(t.WaitExit(), 0) << t.Text();
    EXPECT_NE(Json().find(c.stored), std::string::npos) << c.digits << "\n" << Json();
  }
}

}  // namespace
