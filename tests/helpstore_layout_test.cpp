// The HelpStore block the build packs: record layout, bases, texts, manual
// pages and samples; and the packer's checks and its append to the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/kestrune.h"
#include "help/help.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"
#include "support/fixture.h"

namespace {

// Width in bytes of one record, and the width the tests expect of a screen row, so a record and a
// shown line can be compared without resizing either.
constexpr size_t kW = 80;

// Cuts the bytes into whole records; a tail shorter than 80 bytes is dropped without notice (170
// bytes give two records), so a caller that cares about the length must check it first.
std::vector<std::string> Records(const std::string& bytes) {
  std::vector<std::string> r;
  for (size_t i = 0; i + kW <= bytes.size(); i += kW) r.push_back(bytes.substr(i, kW));
  return r;
}

// Strips blanks alone, not tabs or line ends. A string of nothing but blanks returns "" early,
// since npos must not reach substr.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool IsPageBreak(const std::string& r) { return r == std::string(kW, static_cast<char>(0xEC)); }

// Where the program finds each text of a block: its bases as LocateHelpStore
// writes them, counted from the marker (the help base).
struct Bases {
  // Record numbers with the marker as 0. A block file begins with its marker, so these values
  // index straight into what Records returns for it.
  size_t welcome = 0, quickStart = 0, sample = 0, manual = 0, manualPosition = 0;
};

// Besides returning the bases, this resets the world and leaves its help file open on path.
// ShownLine and LoadSampleRecords then read that block, so a test has to call Locate before them.
// Problems are reported with EXPECT, so the function still returns and the caller goes on.
Bases Locate(kstest::World& w, const std::string& path) {
  w.Defaults();
  ks::FileClose(w.pf.files, ks::kHelpFileNo);
  EXPECT_EQ(ks::FileOpenRandom(w.pf.files, ks::kHelpFileNo, path, true, 80), 0) << path;
  EXPECT_TRUE(ks::LocateHelpStore(w.st, w.pf, ks::kHelpFileNo)) << path;
  const int h = ks::GetPair(w.st.sb, ks::pos::kHelpBase);
  // A base below the help base is clamped to 0, the marker's record, because a negative difference
  // cast to size_t would become a huge index.
  auto at = [&](ks::SPos p) { return static_cast<size_t>(std::max(ks::GetPair(w.st.sb, p) - h, 0)); };
  // The values are matched to the fields of Bases by position, so this order has to follow the
  // declaration there.
  return {at(ks::pos::kWelcomeBase), at(ks::pos::kQuickStartBase), at(ks::pos::kSampleBase),
          at(ks::pos::kManualBase), at(ks::pos::kManualPosition)};
}

// Help message n's lines as the program shows them on rows 22..24.
std::string ShownLine(kstest::World& w, int n, int line) {
  ks::ShowHelpMessage(w.st, w.pf, n);
  return ks::RowText(w.pf.screen, 21 + line);
}

class HelpStoreBlock : public ::testing::Test {
 protected:
  // The steps build on each other: the bytes are read, checked for length, cut into records, then
  // located. A failed ASSERT here keeps the test body from running, so the tests may index rec by
  // the bases without repeating these checks.
  void SetUp() override {
    std::string path = kstest::HelpStorePath();
    ASSERT_FALSE(path.empty()) << "the build did not make help/helpstore.bin";
    bytes = kstest::FileBytes(path);
    // Has to be checked on the raw bytes, because Records would hide an incomplete last record.
    ASSERT_EQ(bytes.size() % kW, 0u);
    rec = Records(bytes);
    at = Locate(w, path);
    // The smallest manual is a dot line at at.manual, one text line, a footer and a page break,
    // which puts the last record at at.manual + 3.
    ASSERT_GT(rec.size(), at.manual + 3);
  }
  // Stays open on the built block after SetUp, which is what lets the tests call ShownLine without
  // locating again.
  kstest::World w;
  Bases at;
  std::string bytes;
  std::vector<std::string> rec;
};

// The count leaves out the marker itself: a block of 500 records says 499. The rest of the record
// must be blanks up to 80 columns.
TEST_F(HelpStoreBlock, MarkerCountsTheRecordsThatFollowIt) {
  std::string want = "KESTRUNE HELPSTORE 1 " + std::to_string(rec.size() - 1);
  EXPECT_EQ(rec[0], want + std::string(kW - want.size(), ' '));
}

// The welcome and manual bases point at the dot line itself, so the text of either begins one
// record later.
TEST_F(HelpStoreBlock, BasesSitWhereTheProgramLooks) {
  EXPECT_EQ(rec[at.welcome], std::string(kW, '.'));
  EXPECT_EQ(rec[at.manual], std::string(kW, '.'));
  // Nothing but the two dot lines, footers and page breaks looks like them.
  for (size_t i = 1; i < rec.size(); ++i) {
    if (i != at.welcome && i != at.manual) {
      EXPECT_NE(rec[i], std::string(kW, '.')) << "record " << i;
    }
  }
}

TEST_F(HelpStoreBlock, WelcomeLineIsCentred) {
  const std::string& line = rec[at.welcome + 1];
  ASSERT_EQ(Trim(line), "Welcome to Kestrune!");
  // The index of the first letter equals the number of blanks before the title.
  size_t left = line.find('W');
  // The title is 20 characters long: with 30 blanks on its left, 80 - (30 + 20) leaves 30 on its
  // right.
  size_t right = kW - (left + 20);
  // Both sides are unsigned, so the smaller is taken from the larger. A difference of one is
  // allowed for a title that cannot be split evenly.
  EXPECT_LE(left > right ? left - right : right - left, 1u);
}

// Ties each message number to its text by the first line alone. A message added, dropped or moved
// in the text file shows up here as a wrong line under a number, and a reworded first line needs
// the same change in this table.
TEST_F(HelpStoreBlock, EveryMessageOpensWithItsOwnFirstLine) {
  struct First {
    int n;
    const char* line;
  };
  // The numbers missing from this table are the ones in the loop at the end of the test; together
  // the two cover 1 to 97.
  static const First kFirst[] = {
    {1, "Please enter or change your primary key.  You can change the name, size, and"},
    {2, "Please enter or change your secondary key.  You can change the name, size, and"},
    {3, "Please enter or change your tertiary key.  You can change the name, size, and"},
    {4, "Please enter or change your last user-defined field.  You can change the name,"},
    {5, "This is the expense column.  You can enter any amount you choose, up to $999.99."},
    {6, "Your cursor is in the start date column.  It is automatically assigned as"},
    {7, "Your cursor is in the start time column.  It is automatically assigned as the"},
    {8, "Your cursor is in the stop time column.  It is automatically assigned as the"},
    {9, "This is the first time you have entered this value for this key field.  If you"},
    {10, "Time does not go backwards.  Your current system time is set to a date & time"},
    {11, "The record you have just left awaits your entry of pertinent data in either the"},
    {12, "This is not a valid date; please correct it or this record will be deleted."},
    {13, "Help messages will appear in this space.  To get help with this program, press"},
    {14, "This is the options screen.  You may use the up and down arrow keys to choose"},
    {15, "The record your cursor is on is not running, so you cannot stop it.  You can"},
    {16, "The safety is on; press the function key 7 once and the purge key will become"},
    {17, "The oldest record slot will be deleted in order to provide a slot for the next"},
    {18, "Use the Home, End, or left & right arrow keys to increase or decrease the number"},
    {19, "You may choose any time unit in even minutes; use the Home, End, or arrow keys"},
    {20, "Choose the minimum number of units you wish to show on the time record; e.g., if"},
    {21, "Use the left and right arrow keys to choose between truncation, rounding, and"},
    {22, "Please choose whether you will use a 12 hour or 24 hour style of displaying"},
    {23, "Type in or change the labels for your key fields."},
    {24, "Use a \"typewriter\" key to change the separator character, the right & left arrow"},
    {25, "Use the right & left arrow keys to change the borders of your key fields.  Note"},
    {26, "Please enter the currency symbol that will appear next to the amount of expense"},
    {27, "Tell us whether the currency symbol should precede ($) or trail (DM) the"},
    {28, "Please choose the \"short\" date format with which you are comfortable.  For"},
    {29, "Use the arrow keys to choose whether you wish to print a summary report (no"},
    {30, "Choose whether you wish to display the total time in minutes, units, decimal"},
    {31, "There is a hardware problem in completing this operation.  It was not"},
    {32, "A file this operation needs was not found (for a copy to a friend: the program"},
    {33, "A drive this operation needs is not ready: the directory that KESTRUNE_A"},
    {34, "There is not enough space on the disk to receive the file.  Either delete some"},
    {35, "Permission was denied: you may not read or write this file or its directory,"},
    {36, "An existing file of this name cannot be replaced: it is the running program"},
    {37, "Too many files are open at once, so this file could not be opened.  Close"},
    {38, "The disk or device reported an input/output error, so this operation was not"},
    {39, "Please review the current settings and change them as necessary.  Use the up &"},
    {40, "You may choose (left & right arrow keys) to print by one of the key fields, or"},
    {41, "Please pick the key range (inclusive) you wish to have appear on your report."},
    {42, "Please pick the date range (inclusive) you wish to have included.  Use the left"},
    {43, "Pick \"Lpt1\" if you have the most common setup.  If you have a serial printer,"},
    {53, "Please choose a format for the time of day that will be placed in the export"},
    {54, "The printer or serial port did not take the output.  Check that the printer"},
    {55, "Enter the name (or other identification) of the person who will be using this"},
    {57, "Please, please, please..."},
    {58, "Your system date is set to a date prior to the release date of this software."},
    {59, "This copy of Kestrune is at least 3 years old.  Kestrune will continue to work,"},
    {60, "Please select your preferred date format for export.  You'll probably want to"},
    {61, "Please choose your file format for export.  You may either create a fixed length"},
    {62, "Please choose the file to which you wish to export.  Kestrune will append these"},
    {63, "Please review the current export option settings and change them as necessary."},
    {64, "You are trying to perform this operation with a file name that cannot be used:"},
    {65, "You may not terminate Kestrune as a TSR while another program is after it in"},
    {66, "Kestrune is not able to pop down.  Possible causes are insufficient memory, not"},
    {67, "The shell is busy, so Kestrune may not terminate as a TSR right now: it was"},
    {68, "Please use the right and left arrow keys to choose the \"hold down\" combination"},
    {69, "Please use the left and right arrow keys to choose the \"press\" key that will be"},
    {70, "You have chosen no TSR \"hot key\" at all!  Kestrune will not be able to pop up by"},
    {71, "Kestrune will be happy to pop up when the phone rings (assuming you have a"},
    {72, "This is the TSR screen.  Using the menu above, you may change the key"},
    {73, "Use this option to change the colors used to display Kestrune.  If you are using"},
    {74, "This option will make a legal copy of Kestrune to be given to a friend."},
    {75, "Use this screen to change the way in which you describe the permanent attributes"},
    {76, "This screen will allow you to change the way date and time related information"},
    {77, "This screen changes the way Kestrune works; rules for computing time used, the"},
    {79, "This screen allows you to change the way Kestrune behaves as a Terminate and"},
    {80, "Please choose the \"long\" date format with which you are comfortable.  For"},
    {81, "If you wish, all records that are exported can be purged automatically"},
    {82, "Use this option to change the character used to show the decimal place in"},
    {83, "Use this option to change the character that will occur every three places to"},
    {84, "Use this option to determine how many decimal positions to allow in the expense"},
    {85, "You may wish to have Kestrune started by your autoexec.bat file.  If you do, you"},
    {86, "If you wish to have Kestrune automatically open a record each time the program"},
    {87, "You may have Kestrune \"listen\", and when no operator activity has occurred for"},
    {88, "You can change how Kestrune shows interrupted tasks on the main data screen."},
    {89, "Normally, the \"Welcome\" screen appears the first twelve times you use Kestrune;"},
    {90, "Normally, Kestrune opens a record each time you start up the program.  Change"},
    {91, "You may change the time necessary for the screen saver to clear the main screen;"},
    {92, "Kestrune makes a number of sounds to bring various conditions to your attention."},
    {93, "Please use the left and right arrow keys to choose whether you wish to have a"},
    {94, "You may choose to have repeating keys on the screen blanked after the first one"},
    {95, "If you wish to have Kestrune calculate an amount due from clients ((rate x"},
    {96, "Use the right and left arrow keys to tell Kestrune which of your keys will be"},
    {97, "Please enter your constant billing rate."},
  };
  for (const First& f : kFirst) {
    std::string want = f.line;
    // The shown row is a full 80 columns, so the expected text is padded to match. A table line
    // longer than 80 would make the unsigned subtraction wrap and the string constructor throw.
    EXPECT_EQ(ShownLine(w, f.n, 1), want + std::string(kW - want.size(), ' ')) << "message " << f.n;
  }
  // Numbers the program never selects by name still hold a text.
  for (int n : {44, 45, 46, 47, 48, 49, 50, 51, 52, 56, 78})
    EXPECT_NE(Trim(ShownLine(w, n, 1)), "") << "message " << n;
}

// These messages have numbers printed over them when shown, so text placed in those columns would
// be overwritten.
TEST_F(HelpStoreBlock, MessagesLeaveRoomForTheNumbersPrintedIntoThem) {
  // The error display prints "###" at row 24, columns 77-79 (line 3).
  for (int n : {31, 32, 33, 34, 35, 36, 37, 38, 54, 64})
    EXPECT_EQ(ShownLine(w, n, 3).substr(75), std::string(5, ' ')) << "message " << n;
  // The pop-down failure prints its status at row 23, column 70 (line 2),
  // right after the text's "See manual for message".
  std::string l2 = ShownLine(w, 66, 2);
  // Offset 68 is column 69: one blank to set the status off from the text, then column 70 to the
  // end of the row for the status itself.
  EXPECT_EQ(l2.substr(68), std::string(12, ' '));
  EXPECT_TRUE(Trim(l2).ends_with("See manual for message")) << l2;
}

// Walks the manual once and does its checking at each page break, when the start and end of the
// page are both known. Page numbers are counted here and compared with the footers, so a skipped
// or repeated number fails.
TEST_F(HelpStoreBlock, ManualPagesEndWithFooterAndPageBreak) {
  // The loop checks a page when it meets its break; without a break at the very end, the last page
  // would go unchecked.
  ASSERT_TRUE(IsPageBreak(rec.back()));
  int page = 0;
  // First record of the page being read; the dot line at the manual base belongs to no page.
  size_t pageStart = at.manual + 1;
  for (size_t i = pageStart; i < rec.size(); ++i) {
    if (!IsPageBreak(rec[i])) continue;
    ++page;
    std::string footer = "* page " + std::to_string(page);
    // The footer ends at column 76 whatever its length: "* page 1" takes 68 blanks before it and
    // "* page 12" takes 67, with four blanks after either.
    std::string want = std::string(76 - footer.size(), ' ') + footer + "    ";
    // Makes sure rec[i - 1] below belongs to this page and is not the break of the one before.
    ASSERT_GE(i, pageStart + 1) << "page " << page << " is empty";
    EXPECT_EQ(rec[i - 1], want) << "page " << page;
    // Counts text lines without the footer: a page starting at record 100 with its break at 158
    // has its footer at 157 and 57 lines of text.
    EXPECT_LE(i - pageStart - 1, 57u) << "page " << page << " is too long";
    // Stops short of the footer at i - 1, which is the one place where "* page" may stand.
    for (size_t k = pageStart; k + 1 < i; ++k) {
      EXPECT_EQ(rec[k].find("* page"), std::string::npos) << "record " << k;
      // The cast matters where char is signed: a byte above 127 would compare as negative and
      // pass. A page break is a record of 0xEC bytes, so text has to begin with a lower code than
      // that.
      EXPECT_LE(static_cast<unsigned char>(rec[k][0]), 128u) << "record " << k;
    }
    pageStart = i + 1;
  }
  EXPECT_GE(page, 1);
}

struct Sample {
  std::string key1;
  // Minutes since midnight; -1 is also what Minutes returns for a time it cannot read, so the
  // range checks catch both.
  int start = -1, stop = -1;
  double expense = 0;
};

// Turns "09:30" into 570 and gives -1 for anything else, such as "9:30", "24:00" or a blank field.
int Minutes(const std::string& hhmm) {
  if (hhmm.size() != 5 || hhmm[2] != ':') return -1;
  // The digits are checked before std::stoi sees them, because it throws on text without a number
  // and would accept a leading blank.
  for (int k : {0, 1, 3, 4})
    if (hhmm[k] < '0' || hhmm[k] > '9') return -1;
  int h = std::stoi(hhmm.substr(0, 2)), m = std::stoi(hhmm.substr(3, 2));
  return h < 24 && m < 60 ? h * 60 + m : -1;
}

// First reads the sixteen records by fixed columns and checks each alone, then compares them with
// one another. The offsets are key at 0, expense at 50, start at 57, stop at 63, and blanks from
// 68 on.
TEST_F(HelpStoreBlock, SamplesMakeABelievableDayWithAnInterruption) {
  std::vector<Sample> s;
  for (int i = 0; i < 16; ++i) {
    // The sample base is the first sample itself, with no dot line before it as the welcome and
    // manual have.
    const std::string& r = rec[at.sample + i];
    Sample x;
    x.key1 = Trim(r.substr(0, 10));
    x.start = Minutes(r.substr(57, 5));
    x.stop = Minutes(r.substr(63, 5));
    std::string e = Trim(r.substr(50, 6));
    // A blank expense field is allowed and counts as nothing spent.
    x.expense = e.empty() ? 0 : std::atof(e.c_str());
    EXPECT_FALSE(x.key1.empty()) << "sample " << i + 1;
    EXPECT_GE(x.start, 0) << "sample " << i + 1;
    // A sample has to end on the day it starts; one running past midnight would have a stop below
    // its start.
    EXPECT_GT(x.stop, x.start) << "sample " << i + 1;
    EXPECT_EQ(Trim(r.substr(68)), "") << "sample " << i + 1;
    s.push_back(x);
  }
  EXPECT_EQ(s.front().start, 8 * 60);
  int latest = 0, interruptions = 0, repeats = 0;
  double spent = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    latest = std::max(latest, s[i].stop);
    spent += s[i].expense;
    if (i > 0) {
      EXPECT_GE(s[i].start, s[i - 1].start) << "samples are in start order";
      // Counts neighbours with the same key, so three records in a row under one key add two.
      if (s[i].key1 == s[i - 1].key1) ++repeats;
    }
    // A later sample counts when it starts strictly inside an earlier one: 09:30 interrupts 09:00
    // to 11:00, but a start at 11:00 merely follows it. A sample lying inside two others is
    // counted twice.
    for (size_t j = i + 1; j < s.size(); ++j)
      if (s[j].start > s[i].start && s[j].start < s[i].stop) ++interruptions;
  }
  // The last stop of the day must fall from 17:00 to 18:00, both included.
  EXPECT_GE(latest, 17 * 60);
  EXPECT_LE(latest, 18 * 60);
  EXPECT_GE(interruptions, 1);
  EXPECT_GE(repeats, 3);
  EXPECT_GT(spent, 0);
}

TEST_F(HelpStoreBlock, ProgramCarriesTheSameBlockAtItsEnd) {
  std::string exe = kstest::FileBytes(KS_BINARY);
  // Stops the test here if the program is smaller than the block, since the subtraction below
  // would wrap.
  ASSERT_GE(exe.size(), bytes.size());
  // The block is a whole number of records, so a program that is one too has its block starting on
  // a record boundary.
  EXPECT_EQ(exe.size() % kW, 0u);
  EXPECT_TRUE(exe.compare(exe.size() - bytes.size(), bytes.size(), bytes) == 0);
}

// The manual's build chapter must keep up with the README's set-up lines.
TEST(ManualText, BuildChapterNamesWhatTheSetUpInstallsAndBuilds) {
  std::string readme = kstest::FileBytes(std::string(KS_SOURCE_DIR) + "/README.md");
  std::string manual = kstest::FileBytes(std::string(KS_SOURCE_DIR) + "/help/text/manual.txt");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  // The trailing blank puts the end of the match right at the first package name.
  const std::string install = "apt-get install -y ";
  std::vector<std::string> packages;
  for (size_t at = readme.find(install); at != std::string::npos; at = readme.find(install, at + 1)) {
    size_t from = at + install.size();
    // The list ends at the "&&" of a chained command or at the line end. If neither follows, end
    // is npos and substr takes the rest of the file.
    size_t end = readme.find_first_of("&\n", from);
    std::string list = readme.substr(from, end - from);
    // Splits the list at runs of blanks. After the last name b becomes npos, the next search finds
    // nothing, and the loop ends.
    for (size_t b = list.find_first_not_of(' '); b != std::string::npos; b = list.find_first_not_of(' ', b)) {
      size_t e = list.find(' ', b);
      packages.push_back(list.substr(b, e == std::string::npos ? std::string::npos : e - b));
      b = e;
    }
  }
  ASSERT_FALSE(packages.empty()) << "the README has no apt-get install line";
  // Looks for the word standing alone: preceded by a blank, a line start or the start of the text,
  // and followed by a blank, line end, comma or full stop. "cmake" inside "cmake-data" does not
  // count, and the search goes on to later matches.
  auto named = [&](const std::string& word) {
    for (size_t at = manual.find(word); at != std::string::npos; at = manual.find(word, at + 1)) {
      bool left = at == 0 || manual[at - 1] == ' ' || manual[at - 1] == '\n';
      // The end of the manual is treated as a blank, so a name may be its last word.
      char after = at + word.size() < manual.size() ? manual[at + word.size()] : ' ';
      if (left && (after == ' ' || after == '\n' || after == ',' || after == '.')) return true;
    }
    return false;
  };
  for (const std::string& p : packages) EXPECT_TRUE(named(p)) << p << " is not in the manual's build chapter";
  std::string debug = std::string(KS_BUILD_DIR) + "/kestrune.debug";
  // Whether the build left this file decides whether the manual has to name it; without it the
  // check is skipped.
  if (access(debug.c_str(), F_OK) == 0) {
    EXPECT_TRUE(named("kestrune.debug")) << "the build leaves kestrune.debug; the manual does not say so";
  }
}

// The packer run on texts of a test's own.
class Packer : public ::testing::Test {
 protected:
  // Writes a complete set of texts that the packer accepts, so a test need replace just the file
  // it is about. Calling it again puts all five files back.
  void SetUp() override {
    dir = w.dir / "text";
    std::filesystem::create_directories(dir);
    std::string m;
    // A message is a line with "@" and its number, then exactly three lines of text.
    for (int n = 1; n <= 97; ++n) m += "@" + std::to_string(n) + "\nline one\nline two\nline three\n";
    Write("messages.txt", m);
    Write("welcome.txt", Lines(26, "welcome"));
    Write("quickstart.txt", Lines(54, "quick"));
    // Built to the columns the samples test reads: 10 + 9 + 5 + 26 characters fill offsets 0 to
    // 49, the expense takes 50 to 55, the start 57 to 61 and the stop 63 to 67.
    std::string sample = std::string(10, 'k') + std::string(9, 't') + "code " + std::string(26, 'r') +
                         "  12.5 09:30 11:00\n";
    std::string samples;
    for (int i = 0; i < 16; ++i) samples += sample;
    Write("samples.txt", samples);
    // The <<page>> line ends a page and is not printed itself; the footers and breaks are added by
    // the packer.
    Write("manual.txt", "Title\n<<page>>\nSecond page\n");
  }
  static std::string Lines(int n, const std::string& text) {
    std::string s;
    for (int i = 0; i < n; ++i) s += text + "\n";
    return s;
  }
  // Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
  // the statement, before any packer run can read the file.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  // Runs the packer through the shell, with its normal and error output together in one file that
  // is read back into output, replacing what the last run left. The result is the raw value from
  // std::system, to be compared with 0 and not read as an exit code.
  int Run(const std::string& args) {
    std::string cmd = std::string(KS_BUILD_DIR) + "/helpstore_pack " + args + " >" + w.Path("out.txt") +
                      " 2>&1";
    int rc = std::system(cmd.c_str());
    output = kstest::FileBytes(w.Path("out.txt"));
    return rc;
  }
  // Arguments for the plain mode: the text directory to read, then the block file to write.
  std::string Pack() { return dir.string() + " " + w.Path("block.bin"); }
  kstest::World w;
  std::filesystem::path dir;
  std::string output;
};

TEST_F(Packer, WritesPagesWithFootersAndMapsCharacters) {
  Write("manual.txt", "Caf\xC3\xA9 \xE2\x96\x92\n<<page>>\nSecond page\n");
  ASSERT_EQ(Run(Pack()), 0) << output;
  auto rec = Records(kstest::FileBytes(w.Path("block.bin")));
  const size_t manual = Locate(w, w.Path("block.bin")).manual;
  // One dot line, then three records for each of the two pages: text, footer and page break.
  ASSERT_EQ(rec.size(), manual + 1 + 6);
  // The UTF-8 input becomes one byte per character in code page 437: the two bytes of the accented
  // e turn into 0x82 and the three of the shade block into 0xB1, so nine bytes shrink to six
  // columns.
  EXPECT_EQ(rec[manual + 1].substr(0, 6), "Caf\x82 \xB1");
  EXPECT_EQ(Trim(rec[manual + 2]), "* page 1");
  EXPECT_TRUE(IsPageBreak(rec[manual + 3]));
  EXPECT_EQ(Trim(rec[manual + 5]), "* page 2");
  EXPECT_TRUE(IsPageBreak(rec.back()));
}

// Texts of the test's own, one distinct line each, packed and located: the
// program reads every text at the base it was given, one after the other
// (the messages, the welcome page after a dot line, the quick start, the
// samples, the manual after a dot line).
TEST_F(Packer, TheProgramFindsEveryPackedTextAtItsBase) {
  std::string m;
  for (int n = 1; n <= 97; ++n) {
    m += "@" + std::to_string(n) + "\n";
    // Number and line are part of the text, so a base that is off by even one record shows as a
    // wrong line.
    for (int k = 1; k <= 3; ++k) m += "message " + std::to_string(n) + " line " + std::to_string(k) + "\n";
  }
  Write("messages.txt", m);
  // Counts from 1 so that line i is expected at base + i.
  auto numbered = [](int n, const std::string& text) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += text + " " + std::to_string(i) + "\n";
    return s;
  };
  Write("welcome.txt", numbered(26, "welcome"));
  Write("quickstart.txt", numbered(54, "quick"));
  std::string samples;
  for (int i = 1; i <= 16; ++i) {
    std::string key = "Sample" + std::to_string(i);
    // The key is padded to its 10 columns; with the 40 blanks that follow, the expense starts at
    // offset 50 as in the fixture's samples.
    key.resize(10, ' ');
    samples += key + std::string(40, ' ') + "  12.5 09:30 11:00\n";
  }
  Write("samples.txt", samples);
  ASSERT_EQ(Run(Pack()), 0) << output;
  auto rec = Records(kstest::FileBytes(w.Path("block.bin")));
  // Also points the world at this block, which the ShownLine and LoadSampleRecords calls below
  // depend on.
  const Bases at = Locate(w, w.Path("block.bin"));
  ASSERT_GT(rec.size(), at.manual + 1);

  for (int n = 1; n <= 97; ++n)
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(Trim(ShownLine(w, n, k)), "message " + std::to_string(n) + " line " + std::to_string(k));
  EXPECT_EQ(Trim(rec[at.welcome - 1]), "message 97 line 3");
  EXPECT_EQ(rec[at.welcome], std::string(kW, '.'));
  for (size_t i = 1; i <= 26; ++i) EXPECT_EQ(Trim(rec[at.welcome + i]), "welcome " + std::to_string(i));
  EXPECT_EQ(at.quickStart, at.welcome + 26);  // the quick start is printed from the welcome's last line
  for (size_t i = 1; i <= 54; ++i) EXPECT_EQ(Trim(rec[at.quickStart + i]), "quick " + std::to_string(i));
  // With the welcome dot line at record W, the quick start base is W + 26, its lines fill W + 27
  // to W + 80, the samples W + 81 to W + 96, and the manual's dot line is W + 97.
  EXPECT_EQ(at.sample, at.quickStart + 55);
  // The samples load into every third slot, from the sample base to the manual.
  ks::LoadSampleRecords(w.st, w.pf, kstest::kToday);
  // Sample 1 is expected in slot 3 and sample 16 in slot 48.
  for (int i = 1; i <= 16; ++i) {
    EXPECT_EQ(Trim(ks::GetField(w.st, 3 * i, ks::kFKey1)), "Sample" + std::to_string(i)) << "sample " << i;
    EXPECT_EQ(ks::RecStart(w.st, 3 * i), kstest::T(9, 30)) << "sample " << i;
  }
  EXPECT_EQ(Trim(rec[at.manual - 1].substr(0, 10)), "Sample16");
  EXPECT_EQ(rec[at.manual], std::string(kW, '.'));
  EXPECT_EQ(Trim(rec[at.manual + 1]), "Title");
  // The reading position starts out at the manual's base.
  EXPECT_EQ(at.manualPosition, at.manual);
}

// Breaks one rule per case and expects a failing run whose output names both the file and the
// reason.
TEST_F(Packer, RefusesTextsThatBreakTheLayout) {
  struct Case {
    const char* file;
    std::string text;
    const char* says;
  };
  std::string longLine(81, 'x');
  // 58 lines without a <<page>>, one more than a page may hold.
  std::string longPage;
  for (int i = 0; i < 58; ++i) longPage += "line\n";
  std::string twoLines;
  // Message 40 gets two lines where three are required; the others are complete.
  for (int n = 1; n <= 97; ++n) twoLines += "@" + std::to_string(n) + (n == 40 ? "\na\nb\n" : "\na\nb\nc\n");
  // The times sit in their proper columns, so it is the hour 25 that is refused and not a shifted
  // record.
  std::string badTime = std::string(56, ' ') + " 09:30 25:00\n";
  std::string samples;
  for (int i = 0; i < 16; ++i) samples += badTime;
  // The text in says is matched as part of the packer's output, so rewording its messages means
  // changing this table. In ":2:" the 2 is the line of manual.txt that is too long.
  const Case cases[] = {
      {"messages.txt", twoLines, "message 40"},
      {"welcome.txt", Lines(25, "w"), "exactly 26"},
      {"quickstart.txt", Lines(55, "q"), "exactly 54"},
      {"samples.txt", samples, "start must be"},
      {"manual.txt", longPage, "at most 57"},
      {"manual.txt", "ok\n" + longLine + "\n", ":2: line has 81 columns"},
      {"manual.txt", "tab\there\n", "tab character"},
      {"manual.txt", "snow \xE2\x98\x83\n", "U+2603"},
      {"manual.txt", "\xE2\x95\x90\xE2\x95\x90 rule\n", "above code 128"},
      {"manual.txt", "see * page 3\n", "reserved"},
  };
  for (const Case& c : cases) {
    // Puts back the good texts, so the file broken by the case before cannot cause this failure.
    SetUp();
    Write(c.file, c.text);
    EXPECT_NE(Run(Pack()), 0) << c.file << ": " << c.says;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    EXPECT_NE(output.find(c.file), std::string::npos) << output;
  }
}

// A missing manual is the one absence tested as acceptable: the run succeeds with a warning, and
// the block still ends in a footer and page break for the program to find.
TEST_F(Packer, MissingManualGivesPlaceholderAndWarning) {
  std::filesystem::remove(dir / "manual.txt");
  ASSERT_EQ(Run(Pack()), 0) << output;
  EXPECT_NE(output.find("warning"), std::string::npos);
  auto rec = Records(kstest::FileBytes(w.Path("block.bin")));
  EXPECT_EQ(Trim(rec[rec.size() - 2]), "* page 1");
  EXPECT_TRUE(IsPageBreak(rec.back()));
}

TEST_F(Packer, AppendPadsAndReplacesAnEarlierBlock) {
  // The literal is split because E is a hex digit and would be taken into the \x7f escape. The
  // image is 40 bytes long, so 40 zero bytes must fill it up to a record.
  std::string image = "\x7f" "ELF pretend program image of odd length";
  std::ofstream(w.Path("prog"), std::ios::binary) << image;
  ASSERT_EQ(Run("--append " + dir.string() + " " + w.Path("prog")), 0) << output;
  // Packs the same texts into a separate file, which gives the bytes expected at the end of the
  // program.
  ASSERT_EQ(Run(Pack()), 0) << output;
  std::string block = kstest::FileBytes(w.Path("block.bin"));
  std::string once = kstest::FileBytes(w.Path("prog"));
  EXPECT_EQ(once, image + std::string(kW - image.size(), '\0') + block);
  // A changed text replaces the block instead of stacking a second one.
  Write("welcome.txt", Lines(26, "changed"));
  ASSERT_EQ(Run("--append " + dir.string() + " " + w.Path("prog")), 0) << output;
  // block.bin has to be made again after the text change, or the comparison would use the old
  // block.
  ASSERT_EQ(Run(Pack()), 0) << output;
  // The image and its padding must be unchanged, with one block after them: the second append
  // neither pads again nor leaves part of the first block.
  EXPECT_EQ(kstest::FileBytes(w.Path("prog")), image + std::string(kW - image.size(), '\0') + kstest::FileBytes(w.Path("block.bin")));
}

}  // namespace
