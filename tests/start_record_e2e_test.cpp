// The record a start opens by "Open rec on boot", on the real binary: only
// while no record runs, and none for a quiet run that only stops records,
// so that a running record's time keeps growing.
#include <gtest/gtest.h>

#include "support/program_dir.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;

class StartRecordE2E : public kstest::ToolRunTest {
 protected:
  kstest::Ran Quiet(const std::vector<std::string>& args, const std::string& ksk1, const std::string& when) {
    return Run(args, {{"KSK1", ksk1}}, kstest::Out::kFile, when);
  }
  // The program started at when only to look, then Esc.
  void Look(const std::string& when) {
    PtyScreen t;
    StartDataScreen(t, {"a"}, true, {}, when);
    t.SendEsc();
    ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  }
  // The records of 20 December (JSON lines), the sample records of the
  // day before left out.
  std::vector<std::string> Today() {
    kstest::Ran r = Run({"a", "--export=json", "--from=2026-12-20"}, {}, kstest::Out::kFile,
                        "2026-12-20 18:00:00");
    std::vector<std::string> lines;
    for (size_t at = r.out.find('{'); at != std::string::npos; at = r.out.find('{', at + 1))
      lines.push_back(r.out.substr(at, r.out.find('}', at) - at + 1));
    return lines;
  }
};

constexpr const char* kAcme =
    "{\"key1\": \"Acme\", \"key2\": \"\", \"key3\": \"\", \"remarks\": \"\", \"expense\": 0, "
    "\"start\": \"2026-12-20T09:00:00\", \"end\": \"2026-12-20T12:00:00\", \"minutes\": 180}";

TEST_F(StartRecordE2E, AQuietStopOpensNoRecordAndARunningRecordKeepsItsTime) {
  ASSERT_EQ(Quiet({"a", "/X", "/K"}, "Acme", "2026-12-20 09:00:00").status, 0);
  ASSERT_EQ(Quiet({"a", "/X", "/S"}, "Other", "2026-12-20 10:00:00").status, 0);
  ASSERT_EQ(Quiet({"a", "/X", "/S", "/N"}, "Acme", "2026-12-20 12:00:00").status, 0);
  EXPECT_EQ(Today(), std::vector<std::string>{kAcme});
}

TEST_F(StartRecordE2E, AQuietCloseEndsTheRunningRecordAndOpensNone) {
  ASSERT_EQ(Quiet({"a", "/X", "/K"}, "Acme", "2026-12-20 09:00:00").status, 0);
  ASSERT_EQ(Quiet({"a", "/X", "/C"}, "", "2026-12-20 12:00:00").status, 0);
  EXPECT_EQ(Today(), std::vector<std::string>{kAcme});
}

TEST_F(StartRecordE2E, AStartOnlyToLookLeavesTheRunningRecordAlone) {
  ASSERT_EQ(Quiet({"a", "/X", "/K"}, "Acme", "2026-12-20 09:00:00").status, 0);
  Look("2026-12-20 10:00:00");
  ASSERT_EQ(Quiet({"a", "/X"}, "", "2026-12-20 11:00:00").status, 0);  // nor a quiet start
  ASSERT_EQ(Quiet({"a", "/X", "/S", "/N"}, "Acme", "2026-12-20 12:00:00").status, 0);
  EXPECT_EQ(Today(), std::vector<std::string>{kAcme});
}

TEST_F(StartRecordE2E, WithNoRecordRunningTheSettingStillOpensOneAndSwitchesAlwaysDo) {
  ASSERT_EQ(Quiet({"a", "/X", "/K"}, "Acme", "2026-12-20 09:00:00").status, 0);
  ASSERT_EQ(Quiet({"a", "/X", "/S", "/N"}, "Acme", "2026-12-20 12:00:00").status, 0);
  Look("2026-12-20 13:00:00");  // nothing runs: the blank record opens
  std::vector<std::string> today = Today();
  ASSERT_EQ(today.size(), 2u);
  EXPECT_NE(today[1].find("\"start\": \"2026-12-20T13:00:00\", \"end\": null"), std::string::npos) << today[1];
  // "/O" opens one while another runs: it interrupts, as F5 does.
  ASSERT_EQ(Quiet({"a", "/X", "/O"}, "", "2026-12-20 14:00:00").status, 0);
  today = Today();
  ASSERT_EQ(today.size(), 3u);
  EXPECT_NE(today[2].find("\"start\": \"2026-12-20T14:00:00\""), std::string::npos) << today[2];
}

}  // namespace
