// The Print screen end to end: the real program in a pseudo-terminal, F9,
// settings edited, F9 with "Screen" into the viewer, and the data file
// read afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/fixture.h"
#include "support/pty_screen.h"

namespace {

using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class ReportE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("ks_rep_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    binary = (dir / "kestrune").string();
    std::filesystem::copy_file(KS_BINARY, binary);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  void Start(PtyScreen& t) {
    PtyOptions o;
    o.args = {"2026-12-20 09:00:45", binary, "work"};
    o.cwd = dir.string();
    o.env["HOME"] = dir.string();
    o.env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    ASSERT_TRUE(t.Start("/usr/bin/faketime", o));
    ASSERT_TRUE(t.WaitUntil([&] {
      return t.Text().find("Welcome to Kestrune!") != std::string::npos ||
             t.Row(25).find("[Esc]=Quit") != std::string::npos;
    })) << t.Text();
    if (t.Text().find("Welcome to Kestrune!") != std::string::npos) t.Send("n");
    ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  }

  // One key, then time for the program to act on it.
  void Key(PtyScreen& t, const std::string& k) {
    if (k == xkey::Esc) t.SendEsc();
    else t.Send(k);
    t.Pump(120);
  }

  std::filesystem::path dir;
  std::string binary;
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
