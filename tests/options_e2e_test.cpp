// The options end to end: the real program in a pseudo-terminal, keys sent
// one at a time as a user presses them, the data file read afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app_fixture_test.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class OptionsE2E : public kstest::ProgramDirTest {
 protected:
  // Starts the program on the data file "work" and waits for the data screen.
  void Start(PtyScreen& t) { StartDataScreen(t, {"work"}); }

  // From the data screen into the option screen of menu entry n (0..5).
  void OpenEntry(PtyScreen& t, int n) {
    Key(t, xkey::F(10));
    ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
    for (int i = 0; i < n; ++i) Key(t, xkey::Down);
    Key(t, xkey::Enter);
  }

  void Quit(PtyScreen& t) {
    t.SendEsc();
    ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  }
};

TEST_F(OptionsE2E, RecordCountFiftyToTwentyStoresTwentySlotsWithEveryRecord) {
  PtyScreen t;
  Start(t);
  OpenEntry(t, 4);
  ASSERT_TRUE(t.WaitForRow(3, "Record count:")) << t.Text();
  EXPECT_NE(t.Row(3).find("50"), std::string::npos) << t.Row(3);
  for (int i = 0; i < 6; ++i) Key(t, xkey::Left);  // 50 -> 20, and no lower
  ASSERT_TRUE(t.WaitForRow(3, "20")) << t.Row(3);
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  // Leaving the menu stored the smaller file at once.
  std::string file = kstest::FileBytes(Path("work.dat"));
  EXPECT_EQ(file.size(), static_cast<size_t>((8 + 20) * 80));
  EXPECT_EQ(static_cast<uint8_t>(file[30]), 4);  // 1:31, count / 5
  Quit(t);
  std::vector<std::string> slots = apptest::Slots(kstest::FileBytes(Path("work.dat")));
  ASSERT_EQ(slots.size(), 20u);
  int inUse = 0;
  for (const std::string& s : slots)
    if (s.substr(0, 62) != std::string(62, '\0')) ++inUse;
  EXPECT_EQ(inUse, 17);  // the 16 sample records and the one opened at start
  for (int i = 3; i < 20; ++i) EXPECT_NE(slots[i].substr(0, 62), std::string(62, '\0')) << i;
}

TEST_F(OptionsE2E, ShortDateFormatShowsAtOnceAndAfterARestart) {
  PtyScreen t;
  Start(t);
  ASSERT_TRUE(t.WaitForText("20Dec")) << t.Text();
  OpenEntry(t, 3);
  ASSERT_TRUE(t.WaitForRow(3, "Short date format")) << t.Text();
  Key(t, xkey::Right);  // "mm/dd"
  ASSERT_TRUE(t.WaitForRow(3, "mm/dd")) << t.Row(3);
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForText("12/20")) << t.Text();
  EXPECT_EQ(t.Text().find("20Dec "), std::string::npos) << t.Text();
  Quit(t);

  PtyScreen again;
  Start(again);
  EXPECT_TRUE(again.WaitForText("12/20")) << again.Text();
  Quit(again);
}

TEST_F(OptionsE2E, ChosenColoursSurviveARestart) {
  PtyScreen t;
  Start(t);
  EXPECT_EQ(t.Cell(3, 5).PcFg(), 15);
  EXPECT_EQ(t.Cell(3, 5).PcBg(), 1);
  OpenEntry(t, 0);
  ASSERT_TRUE(t.WaitForText("Yellw")) << t.Text();
  Key(t, xkey::Left);  // 14 on 1: yellow on blue
  Key(t, xkey::Enter);
  ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
  EXPECT_EQ(t.Cell(1, 37).PcFg(), 14);
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  EXPECT_EQ(t.Cell(3, 5).PcFg(), 14);
  Quit(t);

  PtyScreen again;
  Start(again);
  EXPECT_EQ(again.Cell(3, 5).PcFg(), 14);
  EXPECT_EQ(again.Cell(3, 5).PcBg(), 1);
  Quit(again);
}

}  // namespace
