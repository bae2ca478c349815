// The export writer: items against the documented examples, one line of
// each layout byte for byte, and runs into real files (append, order,
// purge, a full device, a failed sync, a key that stops the run).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "export/export.h"
#include "export/formats.h"
#include "platform/cp437.h"
#include "support/fixture.h"
#include "ui/ui.h"

namespace {

using kstest::FileBytes;
using kstest::T;
using kstest::World;

// A Tuesday-to-Wednesday pair is never assumed; tests count on from this day, so kMarch5 + 1 is 6
// March.
const int kMarch5 = ks::DayNumber(1991, 3, 5);

// Counts line feeds, so a CR LF pair counts once and a last line without its end is not counted.
long Lines(const std::string& bytes) { return std::count(bytes.begin(), bytes.end(), '\n'); }

// Base for the tests below. It writes records and settings straight into the program state, so
// each test drives the export code without the screen.
struct ExportWorld : World {
  ExportWorld() { Defaults(); }

  // A record in slot i, its text NUL padded and its total the time between.
  void Record(int i, const std::string& k1, const std::string& k2, int day, int start,
              int stop, float expense = 0, const std::string& k3 = "",
              const std::string& user = "") {
    // The total is stored apart from start and stop and is their plain difference, so a stop
    // earlier than the start gives a negative total.
    kstest::PutRecord(st, i, {.key1 = k1, .key2 = k2, .key3 = k3, .remarks = user, .date = day,
                              .start = start, .stop = stop, .expense = expense,
                              .total = stop - start, .pad = '\0'});
  }
  void Range(int low, int high) {
    ks::SetPair(st.sb, ks::pos::kExportBeginDate, low);
    ks::SetPair(st.sb, ks::pos::kExportEndDate, high);
  }
  void FileName(const std::string& name) {
    std::string padded = name;
    // Pads the name to 59 characters, so no part of a longer earlier name stays behind it. A name
    // over 59 characters would be cut here, which also limits how long the test directory's path
    // may be.
    padded.resize(59, ' ');
    ks::SetBytes(st.sb, ks::pos::kExportFileName, padded);
  }
  // Takes the format as an argument, so a test can pass one built by hand or one read from the
  // settings.
  ks::ExportItems Items(const ks::ExportFormat& f, int slot) {
    return ks::BuildExportItems(st, f, slot);
  }
};

TEST(ExportItems, DatesTimesAndElapsedTimesMatchTheExamples) {
  ExportWorld w;
  w.Record(50, "P", "", kMarch5, T(9, 5), T(13, 40));
  struct Case {
    uint8_t code;
    const char* text;
  };
  // All nine codes show the same day. Code '0' gives seven characters and the others eight; the
  // fixed layout later pads the short one. In 'y' the digits are year 91, month 03, day 05, filled
  // with zeros on the left.
  for (Case c : {Case{'0', " 5Mar91"}, Case{'1', " 3/05/91"}, Case{'2', " 5/03/91"},
                 Case{'3', " 3  5 91"}, Case{'4', " 5  3 91"}, Case{'5', " 3-05-91"},
                 Case{'6', " 5-03-91"}, Case{'i', " 0033302"}, Case{'y', "00910305"}}) {
    ks::ExportFormat f;
    f.dateCode = c.code;
    EXPECT_EQ(w.Items(f, 50).date, c.text) << c.code;
  }
  ks::ExportFormat f;
  EXPECT_EQ(w.Items(f, 50).start, " 9:05");
  EXPECT_EQ(w.Items(f, 50).stop, "13:40");
  // As parts of a day, 9:00 is 9/24 = 0.375 and 0:18 is 18/1440 = 0.0125, shown as 0.013. The stop
  // lies before the start here, which does not matter because only the two clock times are
  // checked.
  w.Record(49, "P", "", kMarch5, T(9, 0), T(0, 18));
  f.timeCode = 'd';
  EXPECT_EQ(w.Items(f, 49).start, "0.375");
  EXPECT_EQ(w.Items(f, 49).stop, "0.013");
  // An empty slot has no date: 8 blanks.
  EXPECT_EQ(w.Items(f, 1).date, "        ");

  struct Elapsed {
    uint8_t code;
    int ticks;
    const char* text;
  };
  // The item is five characters wide. 100:05 needs six and loses its last digit; 18 minutes in
  // units of 6 give 3, set to the right; 1:30 is 1.50 hours and 0:06 is 0.10.
  for (Elapsed e : {Elapsed{24, T(1, 30), " 1:30"}, Elapsed{24, T(100, 5), "100:0"},
                    Elapsed{'u', T(0, 18), "    3"}, Elapsed{'h', T(1, 30), " 1.50"},
                    Elapsed{'h', T(0, 6), " 0.10"}, Elapsed{'d', T(0, 18), "0.013"}}) {
    // Only the total changes while start and stop stay at 9:05 and 13:40, so this also shows that
    // the elapsed time comes from the stored total.
    ks::SetRecTotal(w.st, 50, e.ticks);
    ks::ExportFormat g;
    g.elapsedCode = e.code;
    g.unit = 3 * 6;  // a time unit of 6 minutes
    EXPECT_EQ(w.Items(g, 50).elapsed, e.text) << int(e.code) << " " << e.ticks;
  }
}

TEST(ExportItems, ExpenseIsSixColumnsByTheDecimalPosition) {
  ExportWorld w;
  w.Record(50, "P", "", kMarch5, T(9, 0), T(10, 0), 12.5f);
  // The code sets the number of decimals: '6' two, '7' one, '9' none. 12.5 without decimals must
  // give 13, so a half goes up; printf's usual rounding to even would give 12.
  for (auto [code, text] : {std::pair<uint8_t, const char*>{'6', " 12.50"}, {'7', "  12.5"},
                            {'9', "    13"}}) {
    ks::SetByte(w.st.sb, ks::pos::kExpenseDecimalPos, code);
    EXPECT_EQ(w.Items(ks::ReadExportFormat(w.st), 50).expense, text) << code;
  }
  ks::SetByte(w.st.sb, ks::pos::kExpenseDecimalPos, '6');
  // With two decimals 1234.50 would need seven columns, so the last digit is dropped to keep six.
  // Zero is printed as an amount, not left blank.
  for (auto [value, text] : {std::pair<float, const char*>{0, "  0.00"}, {1234.5f, "1234.5"}}) {
    ks::SetRecExpense(w.st, 50, value);
    EXPECT_EQ(w.Items(ks::ReadExportFormat(w.st), 50).expense, text) << value;
  }
}

// The id is what follows the last slash of the path, or the whole text when there is no slash. The
// delimited layout trims the blanks around it, the fixed one keeps them.
TEST(ExportItems, TimekeeperIsTheBareBaseName) {
  EXPECT_EQ(ks::TimekeeperId("/home/ann/work/kestrune"), "kestrune");
  EXPECT_EQ(ks::TimekeeperId("ann"), "ann");
  ExportWorld w;
  w.st.sb.h[2] = "/data/ a very long name ";
  ks::SetByte(w.st.sb, ks::pos::kExportFileFormat, 'c');
  EXPECT_EQ(ks::ReadExportFormat(w.st).id, "a very long name");
  ks::SetByte(w.st.sb, ks::pos::kExportFileFormat, 'f');
  EXPECT_EQ(ks::ReadExportFormat(w.st).id, " a very long name ");
}

TEST(ExportLine, EachLayoutByteForByte) {
  ExportWorld w;
  // Key 1 with a quote and a comma, the user field with both, and a
  // control character and the placeholder that the working copy blanks.
  w.Record(50, "Ac\"me,Inc", "Design", kMarch5, T(9, 5), T(10, 35), 12.5f, "A1",
           "Call, \"quoted\"\x01\xb1");
  struct Case {
    uint8_t layout, time, elapsed;
    std::string line;
  };
  // The widths add up to the 89 checked below: 8 for the name, 10, 9 and 5 for the keys, 26 for
  // the user field, 6 for expense, 8 for the date, three times 5 for the times, and 2 blanks at
  // the end.
  const std::string fixed = std::string("kestrune") + "Ac\"me,Inc " + "Design   " + "A1   " +
                            "Call, \"quoted\"            " + " 12.50" + " 5Mar91 " + " 9:05" +
                            "10:35" + " 1:30" + "  ";
  // The two quoted layouts turn a quote into a backquote and a comma into a semicolon, so text
  // cannot end its item early; tab and fixed leave both alone. Clock times are quoted with their
  // leading blank, numbers are not: 9:05 is 545/1440 = 0.378, 10:35 is 635/1440 = 0.441, and 1:30
  // is 1.50 hours or 90 units.
  const Case cases[] = {
      {'c', 24, 24,
       "\"kestrune\",\"Ac`me;Inc\",\"Design\",\"A1\",\"Call; `quoted`\",12.50,5Mar91,"
       "\" 9:05\",\"10:35\",\" 1:30\""},
      {'c', 'd', 'h',
       "\"kestrune\",\"Ac`me;Inc\",\"Design\",\"A1\",\"Call; `quoted`\",12.50,5Mar91,"
       "0.378,0.441,1.50"},
      {'x', 24, 'u', "\"kestrune\",\"Ac`me;Inc\",\"Design\",\"A1\",\"Call; `quoted`\",12.50,"
                     "5Mar91,\" 9:05\",\"10:35\",90"},
      {'t', 24, 24, "kestrune\tAc\"me,Inc\tDesign\tA1\tCall, \"quoted\"\t12.50\t5Mar91\t9:05\t10:35\t1:30"},
      {'f', 24, 24, fixed},
  };
  // Every setting is written again for each case, so nothing carries over from the case before,
  // and the format is read only after that because it is a copy of the settings at that moment.
  for (const Case& c : cases) {
    ks::SetByte(w.st.sb, ks::pos::kExportFileFormat, c.layout);
    ks::SetByte(w.st.sb, ks::pos::kExportTimeOfDay, c.time);
    ks::SetByte(w.st.sb, ks::pos::kExportElapsed, c.elapsed);
    ks::SetByte(w.st.sb, ks::pos::kExportDateFormat, '0');
    ks::ExportFormat f = ks::ReadExportFormat(w.st);
    EXPECT_EQ(ks::ExportLine(w.Items(f, 50), f), c.line) << c.layout;
  }
  EXPECT_EQ(fixed.size(), 89u);
}

// The quoted layout writes all ten letters of "timekeeper". The fixed layout has room for eight,
// so the ninth character is already the first blank of the empty key 1.
TEST(ExportLine, EmptyKeysGiveAdjacentQuotesAndANameLongerThanTheWindowIsCut) {
  ExportWorld w;
  w.st.sb.h[2] = "/data/timekeeper";
  w.Record(50, "", "", kMarch5, T(9, 0), T(9, 30));
  ks::SetByte(w.st.sb, ks::pos::kExportFileFormat, 'c');
  ks::ExportFormat f = ks::ReadExportFormat(w.st);
  const std::string prefix = "\"timekeeper\",\"\",\"\",\"\",\"\",0.00,";
  EXPECT_EQ(ks::ExportLine(w.Items(f, 50), f).substr(0, prefix.size()), prefix);
  ks::SetByte(w.st.sb, ks::pos::kExportFileFormat, 'f');
  f = ks::ReadExportFormat(w.st);
  EXPECT_EQ(ks::ExportLine(w.Items(f, 50), f).substr(0, 9), "timekeep ");
}

TEST(ExportLine, AKeyOfWidthZeroIsAnEmptyItem) {
  ExportWorld w;
  ks::SetByte(w.st.sb, ks::pos::kKey2Width, 0);
  // The field table is built again after the width changes and before the record is put in, so the
  // record is laid out with key 2 at no width. The line must still hold an empty pair of quotes,
  // or later items would move up one column.
  ks::BuildFieldTable(w.st);
  w.Record(50, "Acme", "", kMarch5, T(9, 0), T(9, 30), 0, "C", "note");
  ks::SetByte(w.st.sb, ks::pos::kExportFileFormat, 'c');
  ks::ExportFormat f = ks::ReadExportFormat(w.st);
  const std::string prefix = "\"kestrune\",\"Acme\",\"\",\"C\",\"note\",";
  EXPECT_EQ(ks::ExportLine(w.Items(f, 50), f).substr(0, prefix.size()), prefix);
}

// Only the end of the name is trimmed, of blanks, tabs and other control characters alike. A field
// of nothing but blanks gives an empty name, which a run refuses as a bad file name.
TEST(ExportFile, NameLosesTrailingControlsAndBlanks) {
  ExportWorld w;
  w.FileName(std::string("out.exp \t\x01"));
  EXPECT_EQ(ks::ExportFileName(w.st.sb), "out.exp");
  w.FileName("");
  EXPECT_EQ(ks::ExportFileName(w.st.sb), "");
}

// The runs below write real files in the world's directory.
struct RunWorld : ExportWorld {
  // Slot order is B, A, C and key order is A, B, C, so the output shows which order a run used.
  // Two records fall on 5 March and one on 6 March, which lets a test leave one out by date.
  RunWorld() {
    Record(48, "B", "y", kMarch5, T(9, 0), T(10, 0));
    Record(49, "A", "z", kMarch5, T(11, 0), T(12, 0));
    Record(50, "C", "x", kMarch5 + 1, T(9, 0), T(9, 30));
    ks::SetByte(st.sb, ks::pos::kExportFileFormat, 't');
    ks::SetByte(st.sb, ks::pos::kExportDateFormat, '0');
    Range(kMarch5, kMarch5 + 1);
    FileName(Path("out.exp"));
    st.sw.quiet = true;
  }
  // The key comes back at its field width, so callers compare only its first character.
  std::string Keys(int slot) { return ks::GetField(st, slot, ks::kFKey1); }
};

TEST(ExportRun, AppendsInTheReportsOrderAfterTheFilesContents) {
  RunWorld w;
  {
    std::ofstream old(w.Path("out.exp"), std::ios::binary);
    old << "earlier\r\n";
  }
  // With these two settings the lines must come out by key 1, so A from slot 49 stands before B
  // from slot 48.
  ks::SetByte(w.st.sb, ks::pos::kReportTotal, 1);
  ks::SetByte(w.st.sb, ks::pos::kReportSubtotal, 2);
  ASSERT_EQ(ks::ExportRun(w.st, w.pf), 0);
  EXPECT_EQ(FileBytes(w.Path("out.exp")),
            "earlier\r\n"
            "kestrune\tA\tz\t\t\t0.00\t5Mar91\t11:00\t12:00\t1:00\r\n"
            "kestrune\tB\ty\t\t\t0.00\t5Mar91\t9:00\t10:00\t1:00\r\n"
            "kestrune\tC\tx\t\t\t0.00\t6Mar91\t9:00\t9:30\t0:30\r\n");
  // The run uses file number 4 and must free it, or the next open under that number would fail.
  EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 4));
  // Nothing was purged; a second run into a missing file creates it.
  w.FileName(w.Path("new.exp"));
  ASSERT_EQ(ks::ExportRun(w.st, w.pf), 0);
  EXPECT_EQ(Lines(FileBytes(w.Path("new.exp"))), 3);
}

TEST(ExportRun, PurgeEmptiesOnlyTheRecordsWritten) {
  RunWorld w;
  ks::SetByte(w.st.sb, ks::pos::kPurgeExported, 'y');
  w.Range(kMarch5, kMarch5);  // the 6 March record stays out
  // Starts with nothing left to store. The blank found again after the run, together with the
  // bytes of the data file, shows that the run stored the purge itself.
  ks::SetByte(w.st.sb, ks::pos::kChanged, ' ');
  ASSERT_EQ(ks::ExportRun(w.st, w.pf), 0);
  int left = 0;
  for (int i = 1; i <= w.st.slotCount; ++i) left += ks::SlotInUse(w.st, i);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(w.Keys(50).substr(0, 1), "C");
  // The purge is on the disk at once: a run killed now exports nothing twice.
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kChanged), ' ');
  const std::string stored = FileBytes(w.Path("kestrune.dat"));
  ASSERT_EQ(stored.size(), static_cast<size_t>(8 + w.st.slotCount) * 80);
  int storedLeft = 0;
  // Slot 1 starts at byte (7 + 1) * 80 = 640, right after the eight header records. Only the first
  // 62 of its 80 bytes are compared with an empty record.
  for (int i = 1; i <= w.st.slotCount; ++i) storedLeft += stored.substr((7u + static_cast<size_t>(i)) * 80, 62) != ks::EmptyRecord();
  EXPECT_EQ(storedLeft, 1);
  // A run that selects nothing purges nothing and writes nothing more.
  w.Range(kMarch5 + 2, kMarch5 + 3);
  std::string before = FileBytes(w.Path("out.exp"));
  ASSERT_EQ(ks::ExportRun(w.st, w.pf), 0);
  EXPECT_TRUE(ks::SlotInUse(w.st, 50));
  EXPECT_EQ(FileBytes(w.Path("out.exp")), before);
}

TEST(ExportRun, FullDeviceFailsAtTheFirstRecordAndPurgesNothing) {
  RunWorld w;
  ks::SetByte(w.st.sb, ks::pos::kPurgeExported, 'y');
  // On Linux /dev/full opens normally and refuses each write for lack of space, so the failure
  // comes from the first line and not from the open.
  w.FileName("/dev/full");
  EXPECT_EQ(ks::ExportRun(w.st, w.pf), ks::kErrDiskFull);
  for (int i : {48, 49, 50}) EXPECT_TRUE(ks::SlotInUse(w.st, i)) << i;
  EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 4));
}

TEST(ExportRun, ALineCutShortByAFullDiskIsTakenBackOut) {
  RunWorld w;
  ks::SetByte(w.st.sb, ks::pos::kPurgeExported, 'y');
  const std::string earlier = "earlier\r\n";
  const std::string first = "kestrune\tB\ty\t\t\t0.00\t5Mar91\t9:00\t10:00\t1:00\r\n";
  {
    std::ofstream old(w.Path("out.exp"), std::ios::binary);
    old << earlier;
  }
  // The file may grow by the first line and a part of the second.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Ten bytes of the second line still fit, "kestrune", the tab and the A, so its write stops
  // partway instead of failing outright.
  small.rlim_cur = earlier.size() + first.size() + 10;
  // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write return an error that the run can handle.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The store of the purge meets the same full disk: its message, and the
  // end, as for any failed store; the old data file stays.
  bool ended = false;
  // In the tests the program's end arrives as an exception, so the run does not return here and
  // its result is not looked at.
  try {
    ks::ExportRun(w.st, w.pf);
  } catch (const kstest::ProgramEnded&) {
    ended = true;
  }
  // The limit holds for the whole process, so it is lifted before the checks and before other
  // tests write files. Only the soft limit was lowered, which is why it can be raised again.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(ended);
  EXPECT_EQ(w.Row(24).substr(76), " 61");
  // The ten bytes of the second line are gone, so the file ends with a whole line and a later run
  // can append to it.
  EXPECT_EQ(FileBytes(w.Path("out.exp")), earlier + first);
  EXPECT_FALSE(ks::SlotInUse(w.st, 48));  // its line is in the file
  EXPECT_TRUE(ks::SlotInUse(w.st, 49));
}

TEST(ExportRun, AWriteFailureKeepsEarlierPurgesAndStopsAtTheFailedRecord) {
  RunWorld w;
  ks::SetByte(w.st.sb, ks::pos::kPurgeExported, 'y');
  ks::MemorySink sink;
  sink.failAt = 2;  // the second line meets a full disk
  ks::ExportResult result;
  EXPECT_EQ(ks::WriteExport(w.st, sink, result), ks::kErrDiskFull);
  EXPECT_EQ(result.lines, 1);
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_FALSE(ks::SlotInUse(w.st, 48));  // written and purged
  EXPECT_TRUE(ks::SlotInUse(w.st, 49));   // its line failed
  EXPECT_TRUE(ks::SlotInUse(w.st, 50));   // never reached
  ks::RestorePurged(w.st, result);
  EXPECT_EQ(w.Keys(48).substr(0, 1), "B");
}

TEST(ExportRun, ASyncThatFailsPutsThePurgedRecordsBack) {
  RunWorld w;
  ks::SetByte(w.st.sb, ks::pos::kPurgeExported, 'y');
  // The writes succeed and only the sync fails. The lines may then not be on the disk, so no
  // record may be given up for them.
  w.pf.files.injectOn = ks::FileFault::Sync;
  w.pf.files.injectErrno = EIO;
  EXPECT_EQ(ks::ExportRun(w.st, w.pf), ks::kErrDeviceIo);
  for (int i : {48, 49, 50}) EXPECT_TRUE(ks::SlotInUse(w.st, i)) << i;
  EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 4));
}

TEST(ExportRun, AKeyStopsAfterTheCurrentSlotAndEmptySlotsNeedABeginOfZero) {
  RunWorld w;
  // An empty slot has date 0, so a begin of 0 lets it into the range. Slot 1 is empty and gives
  // the single line expected below, with no date and zero times.
  w.Range(0, kMarch5 + 1);
  ks::SetByte(w.st.sb, ks::pos::kExportFileFormat, 'c');
  // The key is waiting before the run starts, so the run stops after the first slot and never
  // reaches the three records.
  w.keys.Push("x");
  ASSERT_EQ(ks::ExportRun(w.st, w.pf), 0);
  EXPECT_TRUE(w.keys.queue.empty());  // the key was read
  EXPECT_EQ(FileBytes(w.Path("out.exp")),
            "\"kestrune\",\"\",\"\",\"\",\"\",0.00,,\" 0:00\",\" 0:00\",\" 0:00\"\r\n");
}

TEST(ExportRun, AnUnopenableFileWritesAndPurgesNothing) {
  RunWorld w;
  ks::SetByte(w.st.sb, ks::pos::kPurgeExported, 'y');
  // The three names are a blank one, one in a directory that does not exist, and the test
  // directory itself, which cannot be opened as a file.
  for (auto [name, error] : {std::pair<std::string, int>{"", ks::kErrBadFileName},
                             {w.Path("no/such/dir/x.exp"), ks::kErrPathNotFound},
                             {w.Path(""), ks::kErrPathFileAccess}}) {
    w.FileName(name);
    EXPECT_EQ(ks::ExportRun(w.st, w.pf), error) << name;
    EXPECT_TRUE(ks::SlotInUse(w.st, 50));
    EXPECT_FALSE(ks::FileIsOpen(w.pf.files, 4));
  }
}

TEST(ExportRun, ANameStartingWithABarIsAFile) {
  RunWorld w;
  const std::filesystem::path back = std::filesystem::current_path();
  // The name is relative, so the run has to start in the test directory for the file to land
  // there. Had the bar been taken as a command, a file "pwned" would appear.
  std::filesystem::current_path(w.dir);
  w.FileName("|touch pwned");
  int error = ks::ExportRun(w.st, w.pf);
  std::filesystem::current_path(back);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Lines(FileBytes(w.Path("|touch pwned"))), 3);
  EXPECT_FALSE(std::filesystem::exists(w.Path("pwned")));
}

}  // namespace

// The export file is read by Linux tools: a remark's accented letters go
// there as UTF-8, and the fixed-length line still holds 89 characters.
TEST(ExportRun, AccentedTextReachesTheFileAsUtf8AndWidthsCountCharacters) {
  RunWorld w;
  w.Record(48, "B", "y", kMarch5, T(9, 0), T(10, 0), 0, "", "Caf\x82 cr\x8a" "me");
  ks::SetByte(w.st.sb, ks::pos::kExportFileFormat, 'f');
  ASSERT_EQ(ks::ExportRun(w.st, w.pf), 0);
  const std::string bytes = FileBytes(w.Path("out.exp"));
  const std::string first = bytes.substr(0, bytes.find("\r\n"));
  // Bytes 82 and 8A of code page 437 are e acute and e grave, each written as two bytes in UTF-8.
  // The line is padded by characters before that, so it holds 89 characters in 91 bytes.
  EXPECT_NE(first.find("Caf\xc3\xa9 cr\xc3\xa8me"), std::string::npos) << first;
  EXPECT_EQ(first.size(), 89u + 2);  // two letters of two bytes each
  EXPECT_EQ(bytes.find('\x82'), std::string::npos);
}

TEST(Cp437, TextForLinuxToolsIsUtf8AndAsciiStaysAsItIs) {
  EXPECT_EQ(ks::Cp437TextToUtf8("plain 12.50\r\n\f"), "plain 12.50\r\n\f");
  // The literal is split after 9c because the 5 is a hex digit too and would be read as part of
  // the escape.
  EXPECT_EQ(ks::Cp437TextToUtf8("\x9c" "5 Jos\x82 \xb1"), "\xc2\xa3" "5 Jos\xc3\xa9 \xe2\x96\x92");
  EXPECT_EQ(ks::Cp437TextToUtf8(""), "");
}

namespace {

TEST(RecordFormats, NamesAndStoredCodesFindTheirRowsAndAnyOtherCodeIsTheCommaLayout) {
  for (const ks::RecordFormat& f : ks::RecordFormats()) {
    ASSERT_EQ(ks::FindRecordFormat(f.name), &f) << f.name;
    if (f.layout != 0) {
      EXPECT_EQ(&ks::StoredLayoutFormat(f.layout), &f) << f.name;
    }
    EXPECT_NE(ks::RecordFormatNames().find(f.name), std::string::npos) << f.name;
  }
  EXPECT_EQ(ks::FindRecordFormat("xml"), nullptr);
  for (uint8_t code : {uint8_t{0}, uint8_t{'x'}, uint8_t{' '}})
    EXPECT_EQ(ks::StoredLayoutFormat(code).layout, ks::entry::kCommaDelimited) << int(code);
}

// --purge empties the ring after the export sorted it (and added the
// archive after it): the records are found by their bytes, one slot each.
TEST(PurgeWritten, FindsTheRecordsWrittenWhereverTheRingHoldsThemOneSlotEach) {
  RunWorld w;
  w.Record(47, "B", "y", kMarch5, T(9, 0), T(10, 0));  // the same bytes as slot 48
  ks::ExportResult result;
  result.written = {{48, w.st.slot[48]}, {3, w.st.slot[50]}, {1, ks::EmptyRecord()}};
  std::swap(w.st.slot[48], w.st.slot[49]);  // the ring moved since
  ks::SetByte(w.st.sb, ks::pos::kChanged, ' ');
  ks::PurgeWritten(w.st, w.st.slotCount, result);
  EXPECT_EQ(result.purged.size(), 2u);
  EXPECT_FALSE(ks::SlotInUse(w.st, 50));
  EXPECT_TRUE(ks::SlotInUse(w.st, 48));  // it holds A now, which was not written
  int bs = ks::SlotInUse(w.st, 47) + ks::SlotInUse(w.st, 49);
  EXPECT_EQ(bs, 1);  // one of the two identical B records stays
  EXPECT_NE(ks::GetByte(w.st.sb, ks::pos::kChanged), ' ');
  ks::RestorePurged(w.st, result);
  EXPECT_TRUE(ks::SlotInUse(w.st, 47) && ks::SlotInUse(w.st, 49) && ks::SlotInUse(w.st, 50));
}

// The JSON rows hold each record back for the separator: a sink that fails
// counts out the record whose line it refused and the ones after it.
TEST(WriteExport, JsonFramingAndAFailingLineCountOutItsRecord) {
  RunWorld w;
  const ks::RecordFormat* json = ks::FindRecordFormat("json");
  ASSERT_NE(json, nullptr);
  ks::MemorySink all;
  ks::ExportResult result;
  ASSERT_EQ(ks::WriteExport(w.st, all, result, json), 0);
  ASSERT_EQ(all.lines.size(), 5u);
  EXPECT_EQ(all.lines.front(), "[");
  EXPECT_EQ(all.lines.back(), "]");
  EXPECT_EQ(all.lines[1].substr(0, 3) + all.lines[1].back(), "  {,");
  EXPECT_EQ(all.lines[3].back(), '}');
  struct Case {
    int failAt;
    int written;
  };
  for (Case c : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{4, 2}, Case{5, 3}}) {
    ks::MemorySink sink;
    sink.failAt = c.failAt;
    ks::ExportResult r;
    EXPECT_EQ(ks::WriteExport(w.st, sink, r, json), ks::kErrDiskFull) << c.failAt;
    EXPECT_EQ(r.lines, c.written) << c.failAt;
  }
  w.Range(kMarch5 + 2, kMarch5 + 3);  // nothing selected: the empty array alone
  ks::MemorySink none;
  ks::ExportResult r;
  ASSERT_EQ(ks::WriteExport(w.st, none, r, json), 0);
  EXPECT_EQ(none.lines, std::vector<std::string>{"[]"});
}

}  // namespace

namespace {

// One JSON object per record byte for byte: the trimming (blanks, NULs and
// the placeholder at both ends, those inside as spaces), the escapes, the
// code page's letters and pictures in UTF-8, a single's shortest text, the
// times of a stop past midnight, at the midnight ending a month and a year,
// a running record, an unset date and a record cut short in the ring.
TEST(JsonRecord, EachRecordByteForByte) {
  ExportWorld w;
  const std::string ph(1, static_cast<char>(ks::kPlaceholder));
  struct Case {
    kstest::TestRecord rec;
    const char* json;
  } cases[] = {
      {{.key1 = "Acme", .key2 = "Build", .date = ks::DayNumber(2026, 12, 7), .start = T(9, 0), .stop = T(11, 30),
        .expense = 2.35f, .total = 450},
       R"({"key1": "Acme", "key2": "Build", "key3": "", "remarks": "", "expense": 2.35, )"
       R"("start": "2026-12-07T09:00:00", "end": "2026-12-07T11:30:00", "minutes": 150})"},
      {{.key1 = ph + " A" + std::string(1, '\0') + "B" + ph, .key2 = "\"q\"\\", .key3 = "\x01\x7f",
        .remarks = "\x81\x94\xe1\xb0", .date = ks::DayNumber(2024, 2, 28), .start = T(22, 0), .stop = T(1, 20),
        .expense = -1.5f, .total = 600, .pad = '\0'},
       R"({"key1": "A B", "key2": "\"q\"\\", "key3": "☺⌂", "remarks": "üöß░", "expense": -1.5, )"
       R"("start": "2024-02-28T22:00:00", "end": "2024-02-29T01:20:00", "minutes": 200})"},
      {{.key1 = "Year", .date = ks::DayNumber(2026, 12, 31), .start = T(23, 0), .stop = 4320, .total = 180},
       R"({"key1": "Year", "key2": "", "key3": "", "remarks": "", "expense": 0, )"
       R"("start": "2026-12-31T23:00:00", "end": "2027-01-01T00:00:00", "minutes": 60})"},
      {{.key1 = "Month", .date = ks::DayNumber(2026, 4, 30), .start = T(20, 0) + 1, .stop = 1, .total = 1261},
       R"({"key1": "Month", "key2": "", "key3": "", "remarks": "", "expense": 0.1, )"
       R"("start": "2026-04-30T20:00:20", "end": "2026-05-01T00:00:20", "minutes": 420.33})"},
      {{.key1 = "Running", .date = ks::DayNumber(1999, 1, 2), .start = 1, .expense = 1234567.0f},
       R"({"key1": "Running", "key2": "", "key3": "", "remarks": "", "expense": 1234567, )"
       R"("start": "1999-01-02T00:00:20", "end": null, "minutes": 0})"},
      {{.key1 = "NoDate", .start = T(8, 0), .stop = T(9, 0), .expense = 1e-7f, .total = 180},
       R"({"key1": "NoDate", "key2": "", "key3": "", "remarks": "", "expense": 1e-07, )"
       R"("start": null, "end": null, "minutes": 60})"},
  };
  cases[3].rec.expense = 0.1f;
  int slot = 40;
  for (const Case& c : cases) {
    kstest::PutRecord(w.st, slot, c.rec);
    EXPECT_EQ(ks::JsonRecord(w.st, slot), c.json);
    ++slot;
  }
  // A record cut short in the ring: the fields past its end read as NULs.
  kstest::PutRecord(w.st, slot, cases[0].rec);
  const int keep = ks::FieldAttr(w.st, ks::kFKey2, ks::kFtRecPos);  // one byte of key2
  w.st.slot[static_cast<size_t>(slot)].resize(static_cast<size_t>(keep));
  EXPECT_EQ(ks::JsonRecord(w.st, slot),
            R"({"key1": "Acme", "key2": "B", "key3": "", "remarks": "", "expense": 0, )"
            R"("start": null, "end": null, "minutes": 0})");
}

}  // namespace
