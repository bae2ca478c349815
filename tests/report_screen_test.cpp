// The Print screen: the range chooser and F3, the rows and their layout,
// and the report run to the report file, the screen, a printer port and a
// printer command.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ui/ui.h"
#include "ui/editors.h"
#include "options_fixture_test.h"
#include "platform/keys.h"
#include "report_fixture_test.h"

using namespace ks;

namespace {

std::string Pad(const std::string& s, size_t n, char c = ' ') {
  std::string v = s;
  v.resize(n, c);
  return v;
}

const std::string kFF10(10, '\xff');
const std::string kNul10(10, '\0');

struct RangeCase {
  const char* what;
  bool high;
  std::string key;
  std::string start;
  std::string want;
};

// Key 1 with the low bound at "B", the high bound at "M".
void CheckRanges(kstest::World& w, std::initializer_list<RangeCase> cases) {
  for (const RangeCase& c : cases) {
    SetBound(w.st, RangeBound{kFKey1, 3, 0}, Pad("B", 10));
    SetBound(w.st, RangeBound{kFKey1, 4, 0}, Pad("M", 10));
    RangeBound b{kFKey1, c.high ? 4 : 3, 0};
    std::string v = c.start;
    EXPECT_TRUE(RangeKey(w.st, b, c.key, v)) << c.what;
    EXPECT_EQ(v, c.want) << c.what;
  }
}

}  // namespace

TEST(RangeChooser, OnAnEmptyRing) {
  kstest::World w;
  w.Defaults();
  CheckRanges(w, {
      {"Right moves a low bound up to the high bound", false, kKeyRight, Pad("B", 10), Pad("M", 10)},
      {"Right leaves a high bound", true, kKeyRight, Pad("M", 10), Pad("M", 10)},
      {"Left moves a high bound down to the low bound", true, kKeyLeft, Pad("M", 10), Pad("B", 10)},
      {"Left leaves a low bound", false, kKeyLeft, Pad("B", 10), Pad("B", 10)},
      {"Home gives the top value", false, kKeyHome, Pad("B", 10), kFF10},
      {"End gives NULs", true, kKeyEnd, Pad("M", 10), kNul10},
  });
  std::string v = Pad("B", 10);
  EXPECT_FALSE(RangeKey(w.st, RangeBound{kFKey1, 3, 0}, kKeyDown, v));
}

TEST(RangeChooser, MovesOverTheValuesThatOccur) {
  kstest::World w;
  reportfix::FillRing(w);  // key 1 holds Alpha and Beta
  const std::string alpha = Pad("Alpha", 10), beta = Pad("Beta", 10);
  CheckRanges(w, {
      {"Right to the next value below the high bound", false, kKeyRight, Pad("A", 10), alpha},
      {"Right past the largest value below the high bound meets it", false, kKeyRight, beta,
       Pad("M", 10)},
      {"Left on a high bound to the next smaller value", true, kKeyLeft, Pad("M", 10), beta},
      {"Left on a high bound stops at the low bound", true, kKeyLeft, alpha, Pad("B", 10)},
      {"Home on a low bound: the smallest value", false, kKeyHome, beta, alpha},
      {"Home on a high bound: the smallest value not below the low bound", true, kKeyHome,
       Pad("M", 10), beta},
      {"End on a low bound: the largest value not above the high bound", false, kKeyEnd, alpha,
       beta},
      {"End on a high bound: the largest value", true, kKeyEnd, alpha, beta},
  });
}

TEST(RangeChooser, AllInclusiveRangesOnARingWithoutDates) {
  kstest::World w;
  w.Defaults();
  reportfix::PutRing(w);
  SetPair(w.st.sb, pos::kExportBeginDate, 4225);
  for (int i = 1; i <= w.st.slotCount; ++i) SetRecDate(w.st, i, 0);
  AllInclusiveRanges(w.st, w.pf, kAllReportRanges);
  EXPECT_EQ(GetBytes(w.st.sb, SPos{3, 55}, 2), "zz");
  EXPECT_EQ(GetBytes(w.st.sb, SPos{4, 55}, 2), "\x0e\x0e");
  EXPECT_EQ(GetBytes(w.st.sb, SPos{3, 1}, 10), Pad("Alpha", 10));
  EXPECT_EQ(GetBytes(w.st.sb, SPos{4, 1}, 10), Pad("Beta", 10));
  EXPECT_EQ(GetPair(w.st.sb, pos::kExportBeginDate), 4225);  // the export's pair stays
  // No record falls into the range.
  SetByte(w.st.sb, pos::kReportType, 2);
  for (const std::string& l : reportfix::ReportLines(w))
    EXPECT_NE(l.substr(0, 5), "Alpha") << l;

  // And on an empty ring every bound keeps its fill.
  kstest::World e;
  e.Defaults();
  AllInclusiveRanges(e.st, e.pf, kAllReportRanges);
  EXPECT_EQ(e.st.sb.h[3].substr(0, 59), std::string(59, 'z'));
  EXPECT_EQ(e.st.sb.h[4].substr(0, 59), std::string(59, '\x0e'));
}

TEST(RangeChooser, ExportModeSetsOnlyTheExportDates) {
  kstest::World w;
  reportfix::FillRing(w);
  std::string before = w.st.sb.h[3].substr(0, 59);
  AllInclusiveRanges(w.st, w.pf, kAllExportDates);
  EXPECT_EQ(GetPair(w.st.sb, pos::kExportBeginDate), reportfix::kDec18);
  EXPECT_EQ(GetPair(w.st.sb, pos::kExportEndDate), reportfix::kDec19);
  EXPECT_EQ(w.st.sb.h[3].substr(0, 59), before);
}

namespace {

struct PrintScreen : ::testing::Test, optfix::OptionWorld {
  std::vector<std::string> seen;  // the screen at each wait, rows joined
  std::vector<std::string> row24;  // row 24 at each wait (error numbers)
  PrintScreen() {
    reportfix::PutRing(w);
    SetByte(st.sb, pos::kReportTotal, 1);
    SetByte(st.sb, pos::kReportSubtotal, 2);
    SetByte(st.sb, pos::kPrinter, kPrinterReportFile);
  }
  std::string Screen() const {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += w.Row(r) + "\n";
    return s;
  }
  // Runs the screen over the keys (then Esc), keeping the screen at each wait.
  void Run(std::initializer_list<std::string> ks) {
    keys.Keys(ks);
    keys.onWait = [this](int) {
      seen.push_back(Screen());
      row24.push_back(RowText(pf.screen, 24));
    };
    ReportSettings(st, pf);
  }
  // The row the marker is on at wait n (0 none).
  int MarkerAt(size_t n) const {
    std::string s = seen.at(n);
    int row = 1;
    size_t at = 0;
    for (size_t nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1, ++row)
      if (nl - at > 21 && static_cast<unsigned char>(s[at + 21]) == kRowMarker) return row;
    return 0;
  }
  // Sixty records: a report longer than a printer page.
  void FillSixty() {
    const int n = 60;
    st.slotCount = n;
    SetByte(st.sb, pos::kRecordCount5, n / 5);
    for (int i = 1; i <= n; ++i)
      reportfix::PutRec(st, i, {"Alpha", "Design", "40", "work", 0.0f, reportfix::kDec18,
                                kstest::T(8, 0) + i, kstest::T(9, 0) + i, kstest::T(1, 0)});
    AllInclusiveRanges(st, pf, kAllReportRanges);
  }
  std::string ReportFile() const { return kstest::FileBytes(st.baseName + ".Rpt"); }
};

std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t e; (e = bytes.find("\r\n", at)) != std::string::npos; at = e + 2)
    out.push_back(bytes.substr(at, e - at));
  EXPECT_EQ(at, bytes.size()) << "every line ends in CR LF";
  return out;
}

}  // namespace

TEST_F(PrintScreen, RowsAsTheScreenShowsThem) {
  SetByte(st.sb, pos::kPrinter, 51);
  Run({});
  ASSERT_FALSE(seen.empty());
  std::vector<std::string> rows;
  std::string s = seen[0];
  for (size_t at = 0, nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1)
    rows.push_back(s.substr(at, nl - at));
  rows.resize(21);  // the title and the rows; the help area and key bar vary
  reportfix::ExpectGolden("print_screen", rows);
  EXPECT_EQ(GetByte(st.sb, pos::kScreenCode), 'P');
}

TEST_F(PrintScreen, RowsOfAKeyOfWidthZeroStayBlankAndArePassedOver) {
  SetByte(st.sb, pos::kKey2Width, 0);
  BuildFieldTable(st);
  Run({kKeyDown, kKeyDown, kKeyUp});
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(MarkerAt(0), 2);
  EXPECT_EQ(MarkerAt(1), 3);
  EXPECT_EQ(MarkerAt(2), 6);
  EXPECT_EQ(MarkerAt(3), 3);
  const std::string& first = seen[0];
  size_t row4 = 0;
  for (int r = 1; r < 4; ++r) row4 = first.find('\n', row4) + 1;
  EXPECT_EQ(first.substr(row4, first.find('\n', row4) - row4), "");
}

// Down Down Down in one read (auto-repeat) moves the marker three rows and
// is refused nowhere.
TEST_F(PrintScreen, KeysOfOneReadAreEachHandled) {
  keys.Together({kKeyDown, kKeyDown, kKeyDown});
  Run({});
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(MarkerAt(seen.size() - 1), 5);
  EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 39);
}

TEST_F(PrintScreen, FirstVisitOfANewFileSetsTheRanges) {
  st.sb.h[3].assign(80, '\x03');
  Run({});
  EXPECT_EQ(GetBytes(st.sb, SPos{3, 1}, 10), Pad("Alpha", 10));
  EXPECT_EQ(GetBytes(st.sb, SPos{4, 1}, 10), Pad("Beta", 10));
  EXPECT_EQ(GetPair(st.sb, SPos{3, 55}), reportfix::kDec18);
}

TEST_F(PrintScreen, RangeRowEditsTheBoundAndF3ResetsIt) {
  Run({kKeyRight});   // the low bound of key 1 moves from Alpha to Beta
  EXPECT_EQ(GetBytes(st.sb, SPos{3, 1}, 10), Pad("Beta", 10));
  Run({kKeyLeft, KeyF(3)});
  EXPECT_EQ(GetBytes(st.sb, SPos{3, 1}, 10), Pad("Alpha", 10));
}

TEST_F(PrintScreen, F9WritesTheReportFileAndLeavingRestoresTheDataScreen) {
  Run({KeyF(9)});
  EXPECT_NE(GetByte(st.sb, pos::kChanged), ' ');
  // The data screen is back, in its own order: the newest record last.
  EXPECT_EQ(RecStart(st, st.slotCount), kstest::T(10, 0));
  EXPECT_EQ(RecDate(st, st.slotCount), reportfix::kDec19);
  std::vector<std::string> lines = SplitCrLf(ReportFile());
  std::vector<std::string> want = reportfix::ReportLines(w);
  for (std::string& l : want) l = l.substr(0, 80);
  EXPECT_EQ(lines, want);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "");
  EXPECT_NE(lines[2].find(kReportTitle), std::string::npos);
  EXPECT_EQ(lines.back(), "\f");
}

// Linux tools read the report file, a printer port mapped to a file and a
// printer command: the name and the currency symbol go there as UTF-8; the
// "Screen" file keeps the single bytes its viewer shows; ASCII stays as is.
TEST_F(PrintScreen, FilesForLinuxToolsGetUtf8AndTheScreenFileItsOwnBytes) {
  SetBytes(st.sb, pos::kIndividualName, "Jos\x82 M\x81ller         ");
  SetBytes(st.sb, pos::kCurrencySymbol, "  \x9c");
  const std::string port = w.Path("lpt2.out"), piped = w.Path("piped.out");
  w.env["KESTRUNE_LPT2"] = port;
  w.env["KESTRUNE_LPT3"] = "|cat > " + piped;
  for (uint8_t code : {kPrinterReportFile, uint8_t{52}, uint8_t{53}}) {
    SetByte(st.sb, pos::kPrinter, code);
    Run({KeyF(9)});
    const std::string bytes =
        kstest::FileBytes(code == kPrinterReportFile ? st.baseName + ".Rpt" : code == 52 ? port : piped);
    EXPECT_NE(bytes.find("Jos\xc3\xa9 M\xc3\xbcller"), std::string::npos) << int(code);
    EXPECT_NE(bytes.find("\xc2\xa3" "52.50"), std::string::npos) << int(code);
    EXPECT_EQ(bytes.find("\x82"), std::string::npos) << int(code);
  }
  // The centred name keeps its place: it counts characters, not bytes.
  std::vector<std::string> lines = SplitCrLf(ReportFile());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3], std::string(33, ' ') + "Jos\xc3\xa9 M\xc3\xbcller");
  SetByte(st.sb, pos::kPrinter, kPrinterScreen);
  Run({KeyF(9), kKeyEsc});
  EXPECT_NE(ReportFile().find("Jos\x82 M\x81ller"), std::string::npos);
}

TEST_F(PrintScreen, ScreenChoiceShowsTheReportAsRecordsInTheViewer) {
  SetByte(st.sb, pos::kPrinter, kPrinterScreen);
  Run({KeyF(9), kKeyEsc});
  std::string file = ReportFile();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.size() % 80, 0u);
  EXPECT_EQ(file.find('\r'), std::string::npos);
  EXPECT_EQ(file.find('\f'), std::string::npos);  // the form feed is an empty record
  EXPECT_EQ(file.substr(0, 160), std::string(160, ' '));
  EXPECT_NE(file.substr(160, 80).find(kReportTitle), std::string::npos);
  // Record for record the report's lines, each padded to 80.
  std::string want;
  for (const std::string& l : reportfix::ReportLines(w)) want += Pad(l == "\f" ? "" : l, 80);
  EXPECT_EQ(file, want);
  // The viewer's wait shows the report's heading on row 3.
  bool shown = false;
  for (const std::string& s : seen) shown |= s.find(kReportTitle) != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(PrintScreen, PrinterPortMappedToAFileGetsPagesWithHeadings) {
  FillSixty();
  std::string port = w.Path("lpt1.out");
  w.env["KESTRUNE_LPT1"] = port;
  SetByte(st.sb, pos::kPrinter, 51);
  Run({KeyF(9)});
  std::vector<std::string> lines = SplitCrLf(kstest::FileBytes(port));
  int headings = 0, feeds = 0;
  for (const std::string& l : lines) {
    headings += l.find(kReportTitle) != std::string::npos;
    feeds += l == "\f";
  }
  EXPECT_EQ(headings, 2);
  EXPECT_EQ(feeds, 2);
  EXPECT_NE(lines.at(0).find(kReportTitle), std::string::npos);  // printers get no blank lines first
}

TEST_F(PrintScreen, FailuresShowTheErrorNumberOnReturn) {
  struct Case {
    const char* what;
    uint8_t code;
    std::string lpt1;
    const char* number;
  };
  const Case cases[] = {
      {"a report file in a missing directory", kPrinterReportFile, "", " 76"},
      {"a printer command that exits with an error", 51, "|cat >/dev/null; exit 3", " 24"},
      {"a printer that is a full file", 51, "/dev/full", " 61"},
  };
  for (const Case& c : cases) {
    seen.clear();
    row24.clear();
    keys.groups.clear();
    keys.waits = 0;
    if (c.code == kPrinterReportFile) st.baseName = w.Path("missing/kestrune");
    else st.baseName = w.Path("kestrune");
    w.env["KESTRUNE_LPT1"] = c.lpt1;
    SetByte(st.sb, pos::kPrinter, c.code);
    Run({KeyF(9)});
    ASSERT_GE(row24.size(), 2u) << c.what;
    EXPECT_EQ(row24[1].substr(76, 3), c.number) << c.what << "\n" << seen[1];
  }
}

TEST_F(PrintScreen, PrinterCommandReceivesTheReport) {
  std::string out = w.Path("piped.txt");
  w.env["KESTRUNE_LPT1"] = "|cat > '" + out + "'";
  SetByte(st.sb, pos::kPrinter, 51);
  Run({KeyF(9)});
  std::string bytes = kstest::FileBytes(out);
  EXPECT_NE(bytes.find(kReportTitle), std::string::npos);
  EXPECT_NE(bytes.find("Total for Report:"), std::string::npos);
}

TEST_F(PrintScreen, DeviceThatTakesNoDataFailsWithTwentyFourInsteadOfHanging) {
  // A "printer" whose reader never reads: its small buffer fills, and the
  // next write can never complete.
  std::string fifo = w.Path("stuck");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);
  FillSixty();  // more than the buffer holds
  w.env["KESTRUNE_LPT1"] = fifo;
  pf.files.deviceWriteTimeoutMs = 200;
  SetByte(st.sb, pos::kPrinter, 51);
  Run({KeyF(9)});
  close(reader);
  ASSERT_GE(row24.size(), 2u);
  EXPECT_EQ(row24[1].substr(76, 3), " 24");
  EXPECT_NE(seen[1].find(optfix::OptionWorld::HelpLine(54)), std::string::npos) << seen[1];
}

// A report file that cannot be made (its directory is read only) is named
// in the error's help with the system's own text. Run as the user nobody
// when the test runs as root, so that the permission counts.
TEST_F(PrintScreen, AReportFileInAReadOnlyDirectoryIsNamedWithTheSystemsText) {
  namespace fs = std::filesystem;
  const fs::path ro = w.dir / "locked";
  fs::create_directory(ro);
  fs::permissions(w.dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  st.baseName = (ro / "work").string();
  const std::string name = st.baseName + ".Rpt";
  const std::string shownFile = w.Path("shown.txt");
  std::ofstream(shownFile).close();
  fs::permissions(shownFile, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                fs::perms::others_exec));
  int status = kstest::InChild([&] {
    Run({KeyF(9)});
    std::string all;
    for (const std::string& r : row24) all += r + "\n";
    std::ofstream(shownFile) << all;
    return 0;
  }, true);
  ASSERT_EQ(status, 0);
  const std::string shown = kstest::FileBytes(shownFile);
  // The whole name where it fits the line (a long one keeps its end).
  const std::string named = name.size() < 50 ? name : "locked/work.Rpt";
  EXPECT_NE(shown.find(named + ": Permission denied"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" 70 "), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists(name));
}
