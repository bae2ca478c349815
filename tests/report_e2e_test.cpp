// The Print screen end to end: the real program in a pseudo-terminal, F9,
// settings edited, F9 with "Screen" into the viewer, and the data file
// read afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/fixture.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class ReportE2E : public kstest::ProgramDirTest {
 protected:
  void Start(PtyScreen& t) { StartDataScreen(t, {"work"}); }
};

TEST_F(ReportE2E, F9ScreenShowsTheReportInTheViewerAndEscReturnsToTheDataScreen) {
  PtyScreen t;
  Start(t);
  const std::string dataScreen = t.Text();
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  EXPECT_NE(t.Row(12).find("Report type:"), std::string::npos) << t.Text();
  Key(t, xkey::Up);      // row 20, "Printer"
  Key(t, xkey::Left);    // wraps to the last entry, "Screen"
  ASSERT_TRUE(t.WaitForRow(20, "Screen")) << t.Text();
  for (int i = 0; i < 7; ++i) Key(t, xkey::Up);  // row 13, "Individual Name"
  for (char c : std::string("Jo Smith")) Key(t, std::string(1, c));
  Key(t, xkey::Up);      // the name is stored when the row is left
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForText("Kestrune Time Report")) << t.Text();
  EXPECT_TRUE(t.WaitForText("Jo Smith")) << t.Text();
  Key(t, xkey::End);     // the end of the report
  EXPECT_TRUE(t.WaitForText("Total for Report:")) << t.Text();
  Key(t, xkey::Esc);     // the viewer
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  Key(t, xkey::Esc);     // the Print screen
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  // The record rows are as they were before F9.
  for (int row = 5; row <= 20; ++row) {
    size_t a = 0;
    for (int r = 1; r < row; ++r) a = dataScreen.find('\n', a) + 1;
    EXPECT_EQ(t.Row(row), dataScreen.substr(a, dataScreen.find('\n', a) - a)) << "row " << row;
  }
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();

  std::string data = kstest::FileBytes(Path("work.dat"));
  ASSERT_GE(data.size(), 8u * 80u);
  EXPECT_EQ(static_cast<unsigned char>(data[61]), 81);            // "Printer": Screen
  EXPECT_EQ(data.substr(5 * 80, 20), "Jo Smith            ");    // "Individual Name"
  std::string report = kstest::FileBytes(Path("work.Rpt"));
  EXPECT_EQ(report.size() % 80, 0u);
  EXPECT_NE(report.find("Kestrune Time Report"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ReportE2E, SettingsEditedOnThePrintAndExportScreensAreInTheDataFile) {
  PtyScreen t;
  Start(t);
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  for (int i = 0; i < 8; ++i) Key(t, xkey::Down);  // row 10, "Total"
  Key(t, xkey::Right);                              // Chronological -> Project
  ASSERT_TRUE(t.WaitForRow(10, "Project")) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  Key(t, xkey::F(2));
  ASSERT_TRUE(t.WaitForRow(8, "Export file format:  Comma delimited")) << t.Text();
  for (int i = 0; i < 5; ++i) Key(t, xkey::Down);  // row 8
  Key(t, xkey::Right);
  ASSERT_TRUE(t.WaitForRow(8, "Fixed length")) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  std::string data = kstest::FileBytes(Path("work.dat"));
  ASSERT_GE(data.size(), 80u);
  EXPECT_EQ(data[40], 1);    // "Total": the primary key
  EXPECT_EQ(data[74], 'f');  // "Export file format": fixed length
}

}  // namespace

namespace {

// A printer command that never ends: the print gives up with 24 after the
// device timeout and the Print screen is back; closing the window during a
// second such print ends the program at once with the data file stored.
TEST_F(ReportE2E, PrinterCommandThatNeverEndsGivesUpAndAWindowCloseEndsTheWait) {
  PtyScreen t;
  StartDataScreen(t, {"work"}, false, {{"KESTRUNE_LPT1", "|sleep 100000"}});
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForRow(24, " 24", 20000)) << t.Text();
  ASSERT_TRUE(t.WaitForRow(1, "Print")) << t.Text();
  Key(t, xkey::F(9));
  ASSERT_TRUE(t.WaitForText("Printing report")) << t.Text();
  t.Hangup();
  EXPECT_EQ(t.WaitExit(4000), 0) << t.Text();
  EXPECT_GE(kstest::FileBytes(Path("work.dat")).size(), 8u * 80u);
}

}  // namespace
