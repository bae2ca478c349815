// Printing the manual and the quick-start text, the welcome screen, and the
// printer choice labels.
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ui/viewer.h"
#include "ui/ui.h"
#include "help_fixture_test.h"
#include "store/printer_list.h"
#include "platform/keys.h"
#include "store/store.h"

using namespace ks;
using helpfix::HelpFixture;

namespace {


// Checks printed output line by line for the manual and the quick-start text, along with the
// screens a user sees when a print succeeds, fails or is not allowed. The kPrinter byte picks the
// device and a KESTRUNE_LPT variable sends it to a file or a command, so each test sets these
// first, queues its keys, then runs ManualViewer or WelcomeScreen. What was printed is read back,
// split at CR LF and compared with the fixture's records. Printing uses file 4, which has to be
// closed again afterwards.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    // A last line without CR LF sets end to the text's size, so this step passes the end and stops
    // the loop. A closing CR LF adds no empty line, which lets the last entry be the form feed
    // itself.
    at = end + 2;
  }
  return out;
}

// Starts the viewer at the manual's dot line. Since row 1 shows the record after top, the title
// comes first. A test that needs another text overwrites first and top together.
ViewerState Manual(const kstest::World& w, const HelpFixture& f) {
  ViewerState v;
  v.letters = "MnsudfpHE9";
  v.colour = GetByte(w.st.sb, pos::kColors);
  v.first = f.M;
  v.top = f.M;
  return v;
}

}  // namespace

TEST(PrintManual, EveryPageOnItsOwnSheetWithTheFooterOnLine58) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  w.env["KESTRUNE_LPT1"] = w.Path("lpt1.txt");
  SetByte(w.st.sb, pos::kPrinter, 51);
  ViewerState v = Manual(w, f);
  w.keys.Push(KeyF(9));
  w.keys.Push(kKeyDown);  // not reached: printing leaves the viewer
  ManualViewer(w.st, w.pf, v);
  EXPECT_EQ(v.key, kKeyEnter);
  EXPECT_EQ(v.error, 0);
  EXPECT_EQ(w.Row(11).substr(37), "100%");

  std::vector<std::string> lines = Lines(kstest::FileBytes(w.Path("lpt1.txt")));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], helpfix::Pad("KESTRUNE USER MANUAL"));
  EXPECT_EQ(helpfix::Trim(lines[10]), helpfix::Trim(f.recs[f.footer[1]]));  // title page unpadded
  // A form feed is a line of its own and ends each page, so there is one per page and the last is
  // the final line.
  std::vector<size_t> feeds;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "\f") feeds.push_back(i);
  ASSERT_EQ(feeds.size(), static_cast<size_t>(helpfix::kPages));
  EXPECT_EQ(feeds.back(), lines.size() - 1);
  for (int p = 2; p <= helpfix::kPages; ++p) {
    // feeds[p - 2] ends the page before p, so adding 58 gives the 58th line of page p's sheet.
    // With the first feed at index 11, page 2 has its 30 lines at 12 to 41, blanks up to 68, the
    // footer at 69 and its own feed at 70.
    size_t footer = feeds[p - 2] + 58;
    ASSERT_LT(footer, lines.size());
    EXPECT_EQ(helpfix::Trim(lines[footer]), helpfix::Trim(f.recs[f.footer[p]])) << p;
    EXPECT_EQ(lines[footer - 1], "") << p;
    EXPECT_EQ(feeds[p - 1], footer + 1) << p;
  }
}

TEST(PrintManual, PrinterThatCannotBeOpenedShowsTheHardwareMessage) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  w.env["KESTRUNE_LPT2"] = w.Path("no/such/dir/lp");
  SetByte(w.st.sb, pos::kPrinter, 52);
  ViewerState v = Manual(w, f);
  w.keys.Push(KeyF(9));
  w.keys.Push(kKeyEsc);
  ManualViewer(w.st, w.pf, v);
  EXPECT_EQ(v.key, kKeyEsc);
  EXPECT_EQ(w.Row(22), helpfix::MessageLine(54, 1));
  // Offset 76 is column 77: the error number fills columns 77 to 79 of row 24, on the message's
  // third line.
  EXPECT_EQ(RowText(w.pf.screen, 24).substr(76, 3), " 24");
  EXPECT_EQ(w.Row(1), "KESTRUNE USER MANUAL");  // the page drawn again
  // A failed open must leave file number 4 free for the next attempt.
  EXPECT_FALSE(FileIsOpen(w.pf.files, 4));
}

// A printer command takes every line and then fails (lp refusing the job):
// the print failed, and the failure is explained.
TEST(PrintManual, PrinterCommandThatFailsIsAFailedPrint) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  // The leading bar makes the rest a shell command instead of a file name. Because cat accepts all
  // the output, the exit status is the only sign of failure.
  w.env["KESTRUNE_LPT1"] = "|cat > '" + w.Path("taken.txt") + "'; exit 1";
  SetByte(w.st.sb, pos::kPrinter, 51);
  ViewerState v = Manual(w, f);
  w.keys.Push(KeyF(9));
  w.keys.Push(kKeyEsc);
  ManualViewer(w.st, w.pf, v);
  EXPECT_FALSE(kstest::FileBytes(w.Path("taken.txt")).empty());
  EXPECT_EQ(v.key, kKeyEsc);  // still in the viewer, not left as after a print
  EXPECT_EQ(w.Row(22), helpfix::MessageLine(54, 1));
  EXPECT_EQ(RowText(w.pf.screen, 24).substr(76, 3), " 24");
  EXPECT_TRUE(w.pf.files.terminalTouched);
}

// The report file's name (base + ".Rpt", also for "Screen") is the
// program's own: a link planted there is refused, its target untouched.
TEST(PrintManual, ReportFileNameIsNeverWrittenThroughAPlantedLink) {
  for (uint8_t code : {kPrinterReportFile, kPrinterScreen}) {
    kstest::World w;
    HelpFixture f = helpfix::UseHelpStore(w);
    w.st.baseName = w.Path("work");
    const std::string victim = w.Path("victim");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // link is made and the printer opened.
    std::ofstream(victim) << "mine";
    ASSERT_EQ(symlink(victim.c_str(), w.Path("work.Rpt").c_str()), 0);
    SetByte(w.st.sb, pos::kPrinter, code);
    int error = 0;
    OpenPrinter(w.st, w.pf, error);
    EXPECT_EQ(error, kErrPathFileAccess) << int(code);
    EXPECT_EQ(kstest::FileBytes(victim), "mine") << int(code);
    FileCloseAll(w.pf.files);
  }
}

TEST(PrintManual, F9OutsideTheManualOnlyBeeps) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  SetByte(w.st.sb, pos::kWarningSounds, 'y');
  w.env["KESTRUNE_LPT1"] = w.Path("lpt1.txt");
  ViewerState v = Manual(w, f);
  // With first at the welcome text the viewer is not showing the manual, and F9 must then beep
  // once and print nothing.
  v.first = f.W;
  v.top = f.W;
  w.keys.Push(KeyF(9));
  w.keys.Push(kKeyEsc);
  int before = w.pf.sounds;
  ManualViewer(w.st, w.pf, v);
  EXPECT_EQ(w.pf.sounds, before + 1);
  EXPECT_EQ(w.pf.lastSoundHz, 1800);
  EXPECT_EQ(kstest::FileBytes(w.Path("lpt1.txt")), "");
}

TEST(WelcomeScreen, ShowsTheWelcomeTextAndLeavesOnN) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  SetByte(w.st.sb, pos::kWarningSounds, 'y');
  w.keys.Push("x");
  w.keys.Push("N");
  int before = w.pf.sounds;
  WelcomeScreen(w.st, w.pf);
  EXPECT_EQ(w.pf.sounds, before + 1);  // "x" beeps
  // Row 1 shows record W + 1; the dot line at W itself is not displayed.
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(w.Row(row), helpfix::Trim(f.recs[f.W + row]));
  EXPECT_NE(w.Row(1).find("Welcome to Kestrune!"), std::string::npos);
}

TEST(WelcomeScreen, EscLeavesLikeN) {
  kstest::World w;
  helpfix::UseHelpStore(w);
  w.env["KESTRUNE_LPT1"] = w.Path("lpt1.txt");
  w.keys.Push(kKeyEsc);
  w.keys.Push("y");  // not reached
  WelcomeScreen(w.st, w.pf);
  // The "y" still in the queue proves that Esc ended the screen before another key was read.
  EXPECT_EQ(w.keys.queue.size(), 1u);
  EXPECT_EQ(kstest::FileBytes(w.Path("lpt1.txt")), "");
}

TEST(WelcomeScreen, QuickStartGoesToThePrinterWithAFormFeed) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  w.env["KESTRUNE_LPT1"] = w.Path("lpt1.txt");
  SetByte(w.st.sb, pos::kPrinter, 51);
  w.keys.Push("y");
  WelcomeScreen(w.st, w.pf);
  std::vector<std::string> lines = Lines(kstest::FileBytes(w.Path("lpt1.txt")));
  // The print runs from Q, the welcome text's last line, to the record before S. That is 1 + 54 =
  // 55 lines, and the form feed makes 56.
  ASSERT_EQ(lines.size(), static_cast<size_t>(f.S - f.Q + 1));
  for (long rec = f.Q; rec < f.S; ++rec) EXPECT_EQ(lines[rec - f.Q], f.recs[rec]);
  EXPECT_EQ(lines.back(), "\f");
  EXPECT_FALSE(FileIsOpen(w.pf.files, 4));
}

TEST(WelcomeScreen, QuickStartOnTheScreenIsWrittenAsRecordsAndShown) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  SetByte(w.st.sb, pos::kPrinter, kPrinterScreen);
  w.keys.Push("Y");
  w.keys.Push(kKeyEsc);  // leaves the viewer
  WelcomeScreen(w.st, w.pf);
  std::string rpt = kstest::FileBytes(w.st.baseName + ".Rpt");
  // The screen version is fixed 80-byte records without line ends: 56 of them, or 4480 bytes. The
  // form feed takes a whole blank record.
  ASSERT_EQ(rpt.size(), static_cast<size_t>(80 * (f.S - f.Q + 1)));
  EXPECT_EQ(rpt.substr(0, 80), f.recs[f.Q]);
  EXPECT_EQ(rpt.substr(rpt.size() - 80), std::string(80, ' '));  // the form feed
  // The viewer shows the record after its top, so the file's first record, the welcome text's last
  // line, stays out of sight.
  EXPECT_EQ(w.Row(1), "Quick start line 1");
  EXPECT_FALSE(FileIsOpen(w.pf.files, 4));
}

TEST(WelcomeScreen, FailedPrintIsExplainedOverTheRedrawnText) {
  kstest::World w;
  HelpFixture f = helpfix::UseHelpStore(w);
  w.env["KESTRUNE_LPT1"] = w.Path("no/such/dir/lp");
  SetByte(w.st.sb, pos::kPrinter, 51);
  w.keys.Push("y");
  // The failed print returns to the welcome screen, which needs this second key to leave.
  w.keys.Push("n");
  WelcomeScreen(w.st, w.pf);
  EXPECT_EQ(w.Row(1), helpfix::Trim(f.recs[f.W + 1]));
  EXPECT_EQ(w.Row(22), helpfix::MessageLine(54, 1));
  EXPECT_EQ(RowText(w.pf.screen, 24).substr(76, 3), " 24");
}

// The two labels differ only for code 81: the look-up gives the report file's name, the choice
// shows "Screen". Any code missing from the list falls back to the first entry, as 0 does here.
TEST(PrinterList, LabelsOfTheDeviceCodes) {
  struct Case {
    uint8_t code;
    const char* lookUp;
    const char* shown;
  } cases[] = {
      {51, "Lpt1", "Lpt1"}, {55, "Lpt5", "Lpt5"}, {61, "Com1", "Com1"}, {64, "Com4", "Com4"},
      {71, "/d/work.Rpt", "/d/work.Rpt"}, {81, "/d/work.Rpt", "Screen"},
      {0, "Lpt1", "Lpt1"},  // not in the list: the first entry
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrinterLabel(c.code, "/d/work"), c.lookUp) << int(c.code);
    EXPECT_EQ(PrinterChoiceLabel(c.code, "/d/work"), c.shown) << int(c.code);
  }
}
