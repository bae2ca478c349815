// The export screen on the headless screen: its rows, the first visit's
// range, F2 into a file and back to the data screen, a file that cannot be
// opened, F3.
#include <gtest/gtest.h>

#include <vector>

#include "app/kestrune.h"
#include "export/export.h"
#include "platform/keys.h"
#include "datascreen/datascreen.h"
#include "support/fixture.h"

namespace {

using kstest::FileBytes;
using kstest::T;
using kstest::World;

const int kMarch5 = ks::DayNumber(1991, 3, 5);

struct ScreenWorld : World {
  // Keys handed out one at a time, each when a key wait polls for the
  // second time in a row: a key is never waiting when an editor looks for
  // keys typed ahead, nor when the export run looks for a key to stop it.
  std::vector<std::string> script;
  size_t next = 0;
  int idle = 0;
  std::vector<std::string> shots;   // rows 1..24 before each key, and once after the last

  ScreenWorld() {
    Defaults();
    Put(48, "Harbor", kMarch5, T(9, 0), T(10, 30));
    Put(49, "Acme", kMarch5, T(10, 30), T(11, 0));
    Put(50, "Willow", kMarch5 + 1, T(8, 0), T(8, 45));
    FileName(Path("out.exp"));
    keys.onEmptyPoll = [this] {
      if (++idle < 2) return;
      idle = 0;
      if (next > script.size()) return;
      std::string shot;
      for (int r = 1; r <= 24; ++r) shot += Row(r) + "\n";
      shots.push_back(shot);
      if (next < script.size()) keys.Push(script[next]);
      ++next;
    };
  }
  void Put(int slot, const std::string& k1, int day, int start, int stop) {
    kstest::PutRecord(st, slot, {.key1 = k1, .date = day, .start = start, .stop = stop,
                                 .total = stop - start, .pad = '\0'});
  }
  void FileName(const std::string& name) {
    std::string padded = name;
    padded.resize(59, ' ');
    ks::SetBytes(st.sb, ks::pos::kExportFileName, padded);
  }
  void Run(std::vector<std::string> keys) {
    script = std::move(keys);
    next = 0;
    shots.clear();
    ks::ExportScreen(st, pf);
  }
};

TEST(ExportScreen, FirstVisitShowsTheRowsWithTheRangeOfAllRecords) {
  ScreenWorld w;
  w.Run({ks::kKeyEsc});
  ASSERT_FALSE(w.shots.empty());
  const std::string expected =
      "                                    Export\n"
      "\n"
      "  Export date begin: \x1a 5Mar\n"
      "                end:   6Mar\n"
      " Export date format:  ddMmmyy\n"
      " Export time of day:  Hours & minutes\n"
      "Export elapsed time:  Hours & minutes\n"
      " Export file format:  Comma delimited\n"
      "   Export file name:  " + w.Path("out.exp") + "\n"
      "Purge exported recs:  No\n";
  EXPECT_EQ(w.shots[0].substr(0, expected.size()), expected) << w.shots[0];
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kExportBeginDate), kMarch5);
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kExportEndDate), kMarch5 + 1);
  // The new file's code "7" for the date format was shown as the list's
  // first entry and is stored so.
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kExportDateFormat), '0');
}

TEST(ExportScreen, F2WritesTheChosenLayoutAndReturnsToTheDataScreen) {
  ScreenWorld w;
  ks::SetByte(w.st.sb, ks::pos::kHelpNumber, 13);
  ks::SetByte(w.st.sb, ks::pos::kReportTotal, 1);  // the file in key order
  ks::SetByte(w.st.sb, ks::pos::kF7Safety, 'd');    // armed before F2
  // Begin one date on, then down to the layout and on to "Tab delimited".
  w.Run({ks::kKeyRight, ks::kKeyDown, ks::kKeyDown, ks::kKeyDown, ks::kKeyDown, ks::kKeyDown,
         ks::kKeyLeft, ks::KeyF(2)});
  EXPECT_EQ(FileBytes(w.Path("out.exp")), "kestrune\tWillow\t\t\t\t0.00\t6Mar91\t8:00\t8:45\t0:45\r\n");
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kExportFileFormat), 't');
  EXPECT_NE(ks::GetByte(w.st.sb, ks::pos::kChanged), ' ');
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kScreenCode), 'M');
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kHelpNumber), 13);
  // The records may have moved: the next F7 only arms the delete again.
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kF7Safety), 's');
  EXPECT_NE(w.Row(25).find("[Esc]=Quit"), std::string::npos) << w.Row(25);
  // The data screen shows the ring in its own order again.
  EXPECT_EQ(ks::GetField(w.st, 48, ks::kFKey1).substr(0, 6), "Harbor");
  EXPECT_EQ(ks::GetField(w.st, 50, ks::kFKey1).substr(0, 6), "Willow");
}

TEST(ExportScreen, AFileThatCannotBeOpenedKeepsTheScreenWithTheError) {
  ScreenWorld w;
  w.FileName(w.Path("missing/out.exp"));
  ks::SetByte(w.st.sb, ks::pos::kPurgeExported, 'y');
  w.Run({ks::KeyF(2), ks::kKeyEsc});
  ASSERT_GE(w.shots.size(), 2u);
  const std::string& after = w.shots[1];
  EXPECT_EQ(after.substr(0, 43), "                                    Export\n") << after;
  EXPECT_NE(after.find("Export file format:  Comma delimited"), std::string::npos) << after;
  EXPECT_EQ(after.find("Sorting records"), std::string::npos) << after;
  EXPECT_EQ(after.find("Exporting Data"), std::string::npos) << after;
  EXPECT_NE(after.find(" 76\n"), std::string::npos) << after;     // the error number
  for (int i : {48, 49, 50}) EXPECT_TRUE(ks::SlotInUse(w.st, i));
}

TEST(ExportScreen, F3TakesInAllRecordsAgainAndASecondVisitKeepsTheRange) {
  ScreenWorld w;
  // Begin on to 6 March; the end cannot go below it.
  w.Run({ks::kKeyRight, ks::kKeyDown, ks::kKeyLeft, ks::kKeyEsc});
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kExportBeginDate), kMarch5 + 1);
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kExportEndDate), kMarch5 + 1);
  w.Run({ks::kKeyEsc});
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kExportBeginDate), kMarch5 + 1);
  w.Run({ks::KeyF(3), ks::kKeyEsc});
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kExportBeginDate), kMarch5);
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kExportEndDate), kMarch5 + 1);
}

TEST(ExportScreen, F2OnTheDataScreenStoresThePendingEditFirst) {
  ScreenWorld w;
  ks::SetCurrentIndex(w.st, 50);
  ks::SetByte(w.st.sb, ks::pos::kCurrentField, 1);
  ks::SetByte(w.st.sb, ks::pos::kCursorCol, 1);
  ks::SetByte(w.st.sb, ks::pos::kRedraw, 'r');
  ks::RefreshScreen(w.st, w.pf);
  for (char c : std::string("Zed")) ks::TypeChar(w.st, w.pf, std::string(1, c));
  ASSERT_NE(ks::GetByte(w.st.sb, ks::pos::kEditedField), 0);
  ks::SetByte(w.st.sb, ks::pos::kExportFileFormat, 't');
  w.script = {ks::KeyF(2)};
  ks::DispatchKey(w.st, w.pf, ks::KeyF(2));
  EXPECT_NE(FileBytes(w.Path("out.exp")).find("kestrune\tZedlow\t"), std::string::npos)
      << FileBytes(w.Path("out.exp"));
}

}  // namespace
