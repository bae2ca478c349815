// Which new data files get the sample records: only the first run a user
// sees in a terminal, with its welcome screen. A new file made by a quiet
// run holds what that run was asked for and nothing else, so a report of
// it is the user's own time.
#include <gtest/gtest.h>

#include <string>

#include "support/program_dir.h"
#include "support/tool_run.h"

namespace {

using kstest::Ran;

class NewFileSamplesE2E : public kstest::ToolRunTest {
 protected:
  static int Records(const std::string& json) {
    int n = 0;
    for (size_t at = json.find("\"key1\""); at != std::string::npos; at = json.find("\"key1\"", at + 1)) ++n;
    return n;
  }
};

TEST_F(NewFileSamplesE2E, AQuietRunsNewFileHoldsOnlyTheRecordItOpened) {
  // At 9:00:45; the start is kept to the 20-second tick.
  ASSERT_EQ(Run({"work", "/X", "/K"}, {{"KSK1", "Acme"}, {"KSK2", "Website"}}).status, 0);
  Ran json = Run({"work", "--export=json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "[\n  {\"key1\": \"Acme\", \"key2\": \"Website\", \"key3\": \"\", \"remarks\": \"\", \"expense\": 0, "
            "\"start\": \"2026-12-20T09:00:40\", \"end\": null, \"minutes\": 0}\n]\n");
}

TEST_F(NewFileSamplesE2E, TheFirstRunInTheTerminalStillGetsTheSamples) {
  ASSERT_EQ(FirstRunInTerminal({"work", "/N"}), 0);
  Ran json = Run({"work", "--export=json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(Records(json.out), 16) << json.out;
  EXPECT_NE(json.out.find("\"remarks\": \"Mail and day planning\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"start\": \"2026-12-19T08:00:00\""), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("2026-12-20"), std::string::npos) << json.out;  // nothing opened with /N
}

}  // namespace
