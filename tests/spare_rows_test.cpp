// The row each screen does without on a 24-row terminal: named by the
// screen, blank where the screen leaves one, never the key bar's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "export/export.h"
#include "help/help.h"
#include "options/options.h"
#include "options_fixture_test.h"
#include "report/report.h"
#include "datascreen/datascreen.h"
#include "ui/viewer.h"
#include "store/store.h"

using namespace ks;

namespace {

struct SpareCase {
  const char* name;
  void (*run)(State& st, Platform& pf);
  int spare;
  bool blank;  // the row is blank while the screen waits for a key
};

void DataScreen(State& st, Platform& pf) {
  DrawFrame(st, pf);
  RefreshScreen(st, pf);
  WaitKey(pf);
}

void Manual(State& st, Platform& pf) {
  ViewerState v;
  v.letters = "MnsudfpHE9";
  v.first = v.top = GetPair(st.sb, pos::kManualBase);
  ManualViewer(st, pf, v);
}

const SpareCase kCases[] = {
    {"data screen", DataScreen, 2, false},  // its second title line
    {"options menu", OptionsMenu, 2, true},
    {"Operation Control", [](State& st, Platform& pf) { RunOptionScreen(st, pf, 'C'); }, 2, true},
    {"Date & Time", [](State& st, Platform& pf) { RunOptionScreen(st, pf, 'A'); }, 2, true},
    {"Data Definition", [](State& st, Platform& pf) { RunOptionScreen(st, pf, 'D'); }, 2, true},
    {"TSR Control", [](State& st, Platform& pf) { RunOptionScreen(st, pf, 'T'); }, 2, true},
    {"Print", ReportSettings, 21, true},
    {"Export", ExportScreen, 2, true},
    // The black band's second line, which only repeats "Black".
    {"Colors", [](State& st, Platform& pf) { ColourChooser(st, pf, {7, 1}); }, 2, false},
    {"welcome", WelcomeScreen, 2, false},  // blank in the real text (below)
    {"manual viewer", Manual, 24, false},   // one line less of a page
};

TEST(SpareRows, EachScreenNamesItsRowAndKeepsItsKeyBarOnRow25) {
  for (const SpareCase& c : kCases) {
    optfix::OptionWorld o;
    int spare = -1;
    std::string text, bar;
    o.keys.onWait = [&](int n) {
      if (n != 1) return;
      spare = o.pf.screen.spareRow;
      text = o.w.Row(spare);
      bar = o.w.Row(kRows);
    };
    c.run(o.st, o.pf);
    EXPECT_EQ(spare, c.spare) << c.name;
    if (c.blank) {
      EXPECT_EQ(text, "") << c.name;
    }
    EXPECT_NE(bar, "") << c.name;  // the key bar
  }
}

TEST(SpareRows, TheWelcomeTextLeavesItsSecondRowBlank) {
  std::ifstream in(std::string(KS_SOURCE_DIR) + "/help/text/welcome.txt");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(line.find("Welcome to Kestrune!"), std::string::npos);
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line.find_first_not_of(' '), std::string::npos) << line;
}

}  // namespace
