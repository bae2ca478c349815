// The export end to end: F2 on the data screen, a setting changed, F2 again,
// the file written and the data screen back; the data file holds the setting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app_fixture_test.h"
#include "support/program_dir.h"
#include "support/pty_screen.h"

namespace {

using apptest::Record;
using kstest::PtyOptions;
using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class ExportE2E : public kstest::ProgramDirTest {
 protected:
  void Start(PtyScreen& t) { StartDataScreen(t, {"work"}); }

  // One key at a time, each after the screen showed the last one's effect:
  // keys typed ahead together would be one unknown key.
  static bool Down(PtyScreen& t, int toRow) {
    t.Send(xkey::Down);
    return t.WaitUntil([&] { return t.Cell(toRow, 22).ch == 26; });
  }
  static bool EditName(PtyScreen& t, const std::string& key, const std::string& shown) {
    t.Send(key);
    std::string want = shown;
    want.resize(20, ' ');
    return t.WaitUntil([&] { return t.RowRaw(9).substr(22, 20) == want; });
  }
};

TEST_F(ExportE2E, F2ChangeTheLayoutF2WritesTheFileAndReturns) {
  PtyScreen t;
  Start(t);
  t.Send(xkey::F(2));
  ASSERT_TRUE(t.WaitForRow(8, "Export file format:  Comma delimited")) << t.Text();
  EXPECT_NE(t.Row(1).find("Export"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(9).find("work.exp"), std::string::npos) << t.Text();
  for (int row = 4; row <= 8; ++row) ASSERT_TRUE(Down(t, row)) << t.Text();
  t.Send(xkey::Right);
  ASSERT_TRUE(t.WaitForRow(8, "Fixed length")) << t.Text();
  t.Send(xkey::F(2));
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  EXPECT_EQ(t.Row(1).find("Export"), std::string::npos) << t.Text();

  // Fixed-length lines of 89 characters and CR LF, one per record of the
  // day (the sample records and the one opened at start).
  std::string bytes = kstest::FileBytes(Path("work.exp"));
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.size() % 91, 0u) << bytes;
  EXPECT_EQ(bytes.substr(0, 8), "work    ");
  EXPECT_EQ(bytes.substr(89, 2), "\r\n");

  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  std::string header1 = Record(kstest::FileBytes(Path("work.dat")), 1);
  ASSERT_EQ(header1.size(), 80u);
  EXPECT_EQ(header1[74], 'f');  // "Export file format" (1:75)
}

TEST_F(ExportE2E, AnUnwritableFileKeepsTheScreenAndShowsTheError) {
  PtyScreen t;
  Start(t);
  t.Send(xkey::F(2));
  ASSERT_TRUE(t.WaitForRow(9, "Export file name:")) << t.Text();
  for (int row = 4; row <= 9; ++row) ASSERT_TRUE(Down(t, row)) << t.Text();
  // The name is replaced by one in a directory nobody may write.
  const std::string old = "work.exp", name = "/sys/work.exp";
  for (size_t i = 1; i <= old.size(); ++i)
    ASSERT_TRUE(EditName(t, xkey::Del, old.substr(i))) << t.Text();
  for (size_t i = 1; i <= name.size(); ++i)
    ASSERT_TRUE(EditName(t, name.substr(i - 1, 1), name.substr(0, i))) << t.Text();
  t.Send(xkey::F(2));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Row(24).find("70") != std::string::npos; })) << t.Text();
  EXPECT_NE(t.Row(1).find("Export"), std::string::npos) << t.Text();
  EXPECT_NE(t.Row(9).find("/sys/work.exp"), std::string::npos) << t.Text();
  t.SendEsc();
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();
  EXPECT_EQ(Record(kstest::FileBytes(Path("work.dat")), 6).substr(20, 14), "/sys/work.exp ");
  EXPECT_FALSE(std::filesystem::exists(Path("work.exp")));
}

}  // namespace
