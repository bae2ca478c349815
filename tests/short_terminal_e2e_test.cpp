// The real program in a terminal of 80 x 24: each screen without its spare
// row and the key bar on the last row, resizes between 25 and 24 rows while
// the user types, and a grown window left blank behind the program.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture_test.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class ShortTerminalE2E : public kstest::ProgramDirTest {};

TEST_F(ShortTerminalE2E, DataOptionPrintAndManualScreensFitTwentyFourRows) {
  PtyScreen t;
  rows = 24;
  StartDataScreen(t, {"work"});
  // The data screen without its second title line: the clock line, the
  // headings, the rules around 16 record rows, the help area, the key bar.
  EXPECT_NE(t.Row(1).find("Kestrune"), std::string::npos) << t.Text();
  EXPECT_EQ(t.Text().find("Personal Time Tracker"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(2).find("Project"), std::string::npos) << t.Text();
  EXPECT_EQ(t.Cell(3, 1).ch, 209);
  EXPECT_EQ(t.Cell(20, 1).ch, 207);
  EXPECT_NE(t.Row(4).find("Floor plan revisions"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(18).find("Reading: new tax rules"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(19).find("20Dec"), std::string::npos) << t.Text();  // the record opened at start
  EXPECT_NE(t.Row(21).find("Help messages"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(24).find("[Esc]=Quit"), std::string::npos) << t.Text();

  // An option screen: its first row right under the title.
  Key(t, xkey::F(10));
  ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
  EXPECT_TRUE(t.WaitForRow(24, "[Esc]=Back")) << t.Text();
  for (int i = 0; i < 4; ++i) Key(t, xkey::Down);
  Key(t, xkey::Enter);
  ASSERT_TRUE(t.WaitForRow(1, "Operation Control")) << t.Text();
  EXPECT_TRUE(t.WaitForRow(2, "Record count:")) << t.Text();
  EXPECT_NE(t.Row(21).find("This screen changes"), std::string::npos) << t.Text();  // the help
  EXPECT_NE(t.Row(24).find("[Esc]=Back"), std::string::npos) << t.Text();
  Key(t, xkey::Esc);
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(24, "[Esc]=Quit")) << t.Text();

  // The Print screen: every row from the title down, the blank row above
  // the help area left out.
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  EXPECT_TRUE(t.WaitForRow(2, "Project low:")) << t.Text();
  EXPECT_NE(t.Row(20).find("Printer:"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(21).find("Please review"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(24).find("[F9]=Print"), std::string::npos) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(24, "[Esc]=Quit")) << t.Text();

  // The manual: one line less of a page; its last line, page 52's footer,
  // on the last row above the key bar.
  // F1 shows the help message first, then opens the manual.
  for (int i = 0; i < 3 && t.Text().find("K E S T R U N E") == std::string::npos; ++i) {
    Key(t, xkey::F(1));
    t.WaitForText("K E S T R U N E", 1000);
  }
  ASSERT_TRUE(t.WaitForText("User Manual")) << t.Text();
  EXPECT_NE(t.Row(24).find("[p]=page"), std::string::npos) << t.Text();
  Key(t, xkey::End);
  EXPECT_TRUE(t.WaitForRow(23, "* page 52")) << t.Text();
  EXPECT_NE(t.Row(24).find("[p]=page"), std::string::npos) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(24, "[Esc]=Quit")) << t.Text();
  t.SendEsc();
  EXPECT_EQ(t.WaitExit(), 0) << t.Text();
}

// Keys typed just before each resize reach the field; the screen switches
// between the two layouts at once.
TEST_F(ShortTerminalE2E, ResizeBetweenTwentyFiveAndTwentyFourRowsWhileTyping) {
  PtyScreen t;
  StartDataScreen(t, {"work"});
  Key(t, xkey::F(5));
  t.Send("Ab");
  t.Resize(24, 80);
  t.Send("cd");
  ASSERT_TRUE(t.WaitForRow(24, "[Esc]=Quit")) << t.Text();
  EXPECT_EQ(t.Text().find("Personal Time Tracker"), std::string::npos) << t.Text();
  EXPECT_TRUE(t.WaitForText("Abcd")) << t.Text();
  t.Resize(23, 80);
  EXPECT_TRUE(t.WaitForRow(1, "The program needs 80 x 24.")) << t.Text();
  t.Resize(24, 80);
  ASSERT_TRUE(t.WaitForRow(24, "[Esc]=Quit")) << t.Text();
  t.Send("e");
  t.Resize(25, 80);
  t.Send("f");
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  EXPECT_TRUE(t.WaitForRow(2, "Personal Time Tracker")) << t.Text();
  EXPECT_TRUE(t.WaitForText("Abcdef")) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  std::string file = kstest::FileBytes(Path("work.dat"));
  EXPECT_NE(file.find("Abcdef"), std::string::npos);
}

// Rows painted beyond the screen of a grown window are blanked in the
// terminal's default colours before the program leaves the alternate
// screen: tmux, which gives that screen the smaller main screen's size on
// the way out, would move the rows above painted ones into the shell's
// history.
TEST_F(ShortTerminalE2E, AGrownWindowIsLeftBlankWhenTheProgramEnds) {
  PtyScreen t;
  StartDataScreen(t, {"work"});
  const size_t before = t.Output().size();
  t.Resize(30, 100);
  ASSERT_TRUE(t.WaitUntil([&] { return t.Output().find("[Esc]=Quit", before) != std::string::npos; })) << t.Text();
  t.Pump(200);
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  const std::string& out = t.Output();
  const size_t leave = out.rfind("\x1b[?1049l"), blank = out.rfind("\x1b[H\x1b[2J", leave);
  ASSERT_NE(leave, std::string::npos);
  ASSERT_NE(blank, std::string::npos) << "the alternate screen was left as painted";
  EXPECT_GT(blank, out.rfind("[Esc]=Quit", leave));
  const size_t reset = out.rfind("\x1b[m", blank);
  EXPECT_NE(reset, std::string::npos);
  EXPECT_EQ(out.find("\x1b[4", reset), std::string::npos) << "a background colour after the reset";
}

}  // namespace
