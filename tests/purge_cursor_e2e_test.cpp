// After a purge (F7 then Shift-F7) on the real binary the cursor is on a
// record that is left, or on the emptied ring's row where typing is
// refused with the refused-key answer: nothing typed vanishes.
#include <gtest/gtest.h>

#include "support/program_dir.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using kstest::PtyScreen;
namespace xkey = kstest::xkey;

// Each test fills the ring by a JSON import, edits it in a pseudo-terminal and exports it again
// after the program has exited, so both the screen and the stored data are checked.
class PurgeCursorE2E : public kstest::ToolRunTest {
 protected:
  void ThreeRecords() {
    std::string json = "[";
    const char* keys[] = {"Acme", "Harbor", "Nordwind"};
    // One-hour records from 05:00, 06:00 and 07:00 of one day, so Nordwind, the last, is the
    // newest.
    for (int i = 0; i < 3; ++i)
      json += std::string(i ? "," : "") + "{\"key1\": \"" + keys[i] +
              "\", \"key2\": \"Build\", \"key3\": \"B\", \"remarks\": \"\", \"expense\": 0, \"start\": "
              "\"2026-12-20T0" + std::to_string(5 + i) + ":00:00\", \"end\": \"2026-12-20T0" +
              std::to_string(6 + i) + ":00:00\"}";
    Write("in.json", json + "]");
    ASSERT_EQ(Run({"work", "--import=in.json"}).status, 0);
  }
  std::string Json() { return Run({"work", "--export=json"}).out; }
};

TEST_F(PurgeCursorE2E, AfterAPurgeTheCursorIsOnTheNewestRecordLeft) {
  ThreeRecords();
  PtyScreen t;
  StartDataScreen(t, {"work", "/N"}, true);
  ASSERT_TRUE(t.WaitForRow(20, "Nordwind")) << t.Text();
  Key(t, xkey::Up);  // Harbor
  Key(t, xkey::F(7));
  Key(t, xkey::ShiftF(7));  // Acme and Harbor go
  // Harbor was under the cursor; once it is off the screen the purge is done and typing can begin.
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text().find("Harbor") == std::string::npos; })) << t.Text();
  // Four letters overwrite "Nord" and leave "wind", which shows that the cursor is at the start of
  // the surviving record's key.
  for (char c : std::string("Zeta")) Key(t, std::string(1, c));
  ASSERT_TRUE(t.WaitForRow(20, "Zetawind")) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  const std::string json = Json();
  EXPECT_NE(json.find("\"key1\": \"Zetawind\", \"key2\": \"Build\""), std::string::npos) << json;
  EXPECT_EQ(json.find("Acme"), std::string::npos) << json;
  // One brace per exported record: typing changed Nordwind and added no second record.
  EXPECT_EQ(std::count(json.begin(), json.end(), '{'), 1) << json;
}

TEST_F(PurgeCursorE2E, OnTheEmptiedRingTypingIsRefusedAndMakesNoRecord) {
  ThreeRecords();
  PtyScreen t;
  StartDataScreen(t, {"work", "/N"}, true);
  ASSERT_TRUE(t.WaitForRow(20, "Nordwind")) << t.Text();
  Key(t, xkey::F(7));
  Key(t, xkey::ShiftF(7));  // every record goes
  // The same name is typed next, so the old one must be gone first or the later check would find
  // it.
  ASSERT_TRUE(t.WaitUntil([&] { return t.Text().find("Nordwind") == std::string::npos; })) << t.Text();
  for (char c : std::string("Nordwind")) Key(t, std::string(1, c));
  EXPECT_TRUE(t.WaitForText("That key has no meaning here.")) << t.Text();
  EXPECT_EQ(t.Text().find("Nordw"), std::string::npos) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  // An empty array: the refused keys stored nothing.
  EXPECT_EQ(Json(), "[]\n");
}

}  // namespace
