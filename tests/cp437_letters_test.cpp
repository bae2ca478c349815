// The letters of code page 437 on their way through the program: typed on
// the terminal as UTF-8, stored as their byte, shown on the screen, written
// as UTF-8 to the report file, the export file, JSON, CSV and iCalendar,
// and read back by the import; the characters the data file cannot hold
// refused with a note that names them; names and keys between the program
// and the system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_tools.h"
#include "app/kestrune.h"
#include "datascreen/datascreen.h"
#include "export/export.h"
#include "export/formats.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/terminal_cells.h"
#include "report/report.h"
#include "store/printer_list.h"
#include "store/store.h"
#include "support/fixture.h"
#include "ui/editors.h"

using namespace ks;

namespace {

using kstest::kToday;
using kstest::T;

std::string Utf8Of(uint8_t b) {
  std::string s;
  AppendUtf8(s, Cp437ToUnicode(b));
  return s;
}

std::vector<uint8_t> Letters() {
  std::vector<uint8_t> out;
  for (int b = 128; b <= 254; ++b)
    if (IsCp437Letter(static_cast<uint8_t>(b))) out.push_back(static_cast<uint8_t>(b));
  return out;
}

struct LetterWorld : ::testing::Test {
  kstest::World w;
  State& st = w.st;
  void SetUp() override {
    w.Defaults();
    SetByte(st.sb, pos::kWarningSounds, 'y');
    SetByte(st.sb, pos::kKey2SepCol, 20);  // key 2 an integer field: letters in a left part too
    BuildFieldTable(st);
    SetByte(st.sb, pos::kPrinter, kPrinterReportFile);
    SetByte(st.sb, pos::kExportFileFormat, entry::kCommaDelimited);
    std::string name = w.Path("out.csv");
    name.resize(59, ' ');
    SetBytes(st.sb, pos::kExportFileName, name);
  }
  // A record of an hour; the later the slot, the later it starts, so that
  // the ring's sort keeps the slots in place.
  void Put(int slot, const std::string& k1) {
    const int start = T(8, 0) + slot * 3;
    kstest::PutRecord(st, slot, {.key1 = k1, .date = kToday, .start = start, .stop = start + T(1, 0),
                                 .total = T(1, 0)});
  }
  // The cursor on the first column of key 1 of the record, overwrite mode.
  void EditKey1(int rec) {
    SetCurrentIndex(st, rec);
    SetByte(st.sb, pos::kRedraw, 'r');
    SetByte(st.sb, pos::kCurrentField, kFKey1);
    SetByte(st.sb, pos::kCursorCol, 1);
    SetByte(st.sb, pos::kInsertMode, 4);
    RefreshScreen(st, w.pf);
  }
  // What the terminal sends, through the decoder to the data screen.
  void Send(const std::string& bytes) {
    for (const std::string& k : DecodeAll(bytes)) DataScreenKey(st, w.pf, k);
  }
  char32_t Shown(int row, int col) { return ShowCell(w.pf.screen.cells[row - 1][col - 1], true).ch; }
  int Row() { return GetByte(st.sb, pos::kCursorRow); }
};

TEST_F(LetterWorld, EveryLetterIsTypedStoredShownAndWrittenAsTheSameLetter) {
  const std::vector<uint8_t> letters = Letters();
  ASSERT_EQ(letters.size(), 125u);  // 128..254 less the fill and the ditto dot
  for (uint8_t b : letters) {
    const std::string u = Utf8Of(b), byte(1, static_cast<char>(b));
    SCOPED_TRACE(u + " " + std::to_string(b));
    ASSERT_EQ(DecodeAll("M" + u + "x"), (std::vector<std::string>{"M", byte, "x"}));
    Put(50, "old");
    EditKey1(50);
    Send("M" + u + "x\r7" + u + "\r");
    // Stored as the byte, in an alphabetic key and in an integer one.
    EXPECT_EQ(GetField(st, 50, kFKey1), "M" + byte + "x" + std::string(7, ' '));
    EXPECT_EQ(GetField(st, 50, kFKey2), std::string(7, ' ') + "7" + byte);
    EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 0);  // nothing refused
    // Shown as the letter after a full redraw.
    SetByte(st.sb, pos::kRedraw, 'r');
    RefreshScreen(st, w.pf);
    EXPECT_EQ(Shown(Row(), 2), Cp437ToUnicode(b));
    EXPECT_EQ(Shown(Row(), 19), Cp437ToUnicode(b));
    // Written as UTF-8 to the report file, the export file and JSON.
    ASSERT_EQ(PrintReport(st, w.pf), 0);
    const std::string report = kstest::FileBytes(st.baseName + ".Rpt");
    EXPECT_NE(report.find("M" + u + "x       " + "       7" + u), std::string::npos);
    ASSERT_EQ(ExportRun(st, w.pf), 0);
    const std::string comma = kstest::FileBytes(w.Path("out.csv"));
    EXPECT_NE(comma.find("\"M" + u + "x\",\"7" + u + "\""), std::string::npos) << comma;
    std::filesystem::remove(w.Path("out.csv"));
    const std::string json = "[" + JsonRecord(st, 50) + "]";
    EXPECT_NE(json.find("\"key1\": \"M" + u + "x\", \"key2\": \"7" + u + "\""), std::string::npos);
    const ExportFormat fmt = ReadExportFormat(st);
    const RecordFormat& rfc = *FindRecordFormat("csv");
    const std::string csv = rfc.header(st) + "\r\n" + rfc.line(st, fmt, 50);
    EXPECT_NE(csv.find("\nM" + u + "x,7" + u + ","), std::string::npos) << csv;
    EXPECT_NE(FindRecordFormat("ics")->line(st, fmt, 50).find("M" + u + "x"), std::string::npos);
    // Read back by the import into a ring without the record: the same bytes.
    const std::string record = st.slot[50];
    st.slot[50] = EmptyRecord();
    for (const std::string* file : {&comma, &json, &csv}) {
      ImportBatch batch;
      ASSERT_EQ(ReadImport(st, *file, batch), "") << *file;
      ASSERT_EQ(batch.records.size(), 1u) << *file;
      EXPECT_EQ(batch.records[0].substr(0, 19), record.substr(0, 19)) << *file;
      EXPECT_EQ(batch.replaced, 0) << *file;
    }
    st.slot[50] = record;
    EXPECT_EQ(report.find(byte), std::string::npos);
  }
}

// A character the data file cannot hold leaves the field as it was, sounds
// the warning and is named on the help area; with sounds off only the note.
TEST_F(LetterWorld, CharacterTheFileCannotHoldIsRefusedWithANoteNamingIt) {
  struct Case {
    const char* name;
    std::string utf8;
    char32_t shown;
  };
  const Case cases[] = {
      {"euro", "\xe2\x82\xac", 0x20AC},
      {"section sign, a control code's picture", "\xc2\xa7", 0xA7},
      {"smiley, a control code's picture", "\xe2\x98\xba", 0x263A},
      {"the fill of untyped keys", "\xe2\x96\x92", 0x2592},
      {"the ditto dot", "\xc2\xb7", 0xB7},
      {"a letter of another script", "\xd0\x96", 0x416},
  };
  const std::string note = " cannot be stored; the data file holds the letters of code page 437";
  for (bool sounds : {true, false}) {
    SetByte(st.sb, pos::kWarningSounds, sounds ? 'y' : 'n');
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sounds ? " sounds" : " quiet"));
      Put(50, "Peter");
      EditKey1(50);
      const int before = w.pf.sounds;
      Send("P" + c.utf8);
      EXPECT_EQ(w.pf.sounds - before, sounds ? 1 : 0);
      const std::string row23 = RowText(w.pf.screen, 23);
      const size_t at = row23.find(note);
      ASSERT_NE(at, std::string::npos) << row23;
      EXPECT_EQ(Shown(23, static_cast<int>(at)), c.shown);
      EXPECT_EQ(w.pf.screen.cells[22][at].fg, 15);
      EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 57);  // as after the refused-key message
      Send("\r");
      EXPECT_EQ(TrimRightBlanks(GetField(st, 50, kFKey1)), "Peter");
      EXPECT_EQ(RowText(w.pf.screen, 23).find(note), std::string::npos);  // the store clears it
    }
  }
}

// A paste carries the letters; one the file cannot hold is left out and
// named, the rest of the paste is typed.
TEST_F(LetterWorld, PasteCarriesTheLettersAndNamesTheFirstCharacterLeftOut) {
  Put(50, "old");
  EditKey1(50);
  Send("\x1b[200~Pe\xc3\xb1" "a \xe2\x82\xac" "5\xe2\x98\xba\x1b[201~\r");
  EXPECT_EQ(GetField(st, 50, kFKey1), "Pe\xa4" "a 5    ");
  Put(50, "old");
  EditKey1(50);
  Send("\x1b[200~Pe\xc3\xb1" "a \xe2\x82\xac" "5\x1b[201~");
  const std::string row23 = RowText(w.pf.screen, 23);
  const size_t at = row23.find(" cannot be stored");
  ASSERT_NE(at, std::string::npos) << row23;
  EXPECT_EQ(Shown(23, static_cast<int>(at)), 0x20AC);
}

// Tab cycles a key through the values in byte order: a letter above "z"
// comes after every plain spelling with the same start.
TEST_F(LetterWorld, TabCyclesThroughLetteredValuesInByteOrder) {
  Put(46, "Muz");
  Put(47, "M\x81ller");
  Put(48, "Mueller");
  Put(49, "Peter");
  Put(50, "Mueller");
  std::vector<std::string> seen;
  EditKey1(50);
  for (int i = 0; i < 4; ++i) {
    DataScreenKey(st, w.pf, kKeyTab);
    seen.push_back(TrimRightBlanks(GetField(st, 50, kFKey1)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Muz", "M\x81ller", "Peter", "Mueller"}));
}

// The data screen's repeated keys: one with letters is dotted as any other
// (it only compares higher); one that still holds the fill is shown.
TEST_F(LetterWorld, RepeatedKeysWithLettersGetDittoDotsAndUntypedOnesShow) {
  SetByte(st.sb, pos::kRepeatingKeys, entry::kRepeatDots);
  struct Case {
    std::string key;
    bool dotted;
  };
  const Case cases[] = {
      {"\x90" "clair", true},  // E acute
      {"Eclair", true},
      {"\xa5" "u\xe1", true},  // N tilde, u, sharp s
      {std::string(10, '\xb1'), false},
      {"Ab" + std::string(3, '\xb1'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Put(45, "first");
    Put(46, c.key);
    Put(47, c.key);
    Put(48, "x");
    Put(49, "y");
    Put(50, "z");
    SetCurrentIndex(st, 50);
    SetByte(st.sb, pos::kCurrentField, kFExpense);
    SetByte(st.sb, pos::kRedraw, 'r');
    RefreshScreen(st, w.pf);
    const int row47 = Row() - 3;
    std::string key = c.key;
    key.resize(10, ' ');
    EXPECT_EQ(RowText(w.pf.screen, row47).substr(0, 10), c.dotted ? std::string(10, '\xfa') : key);
  }
}

// The line editors of the settings screens (names, headings, file names,
// the currency symbol) take the letters and name what they cannot hold.
TEST_F(LetterWorld, LineEditorTakesLettersAndNamesWhatItCannotHold) {
  const std::vector<std::string> keys = DecodeAll("\xc2\xa3\xe2\x82\xac\xc2\xa5\r");
  ASSERT_EQ(keys.size(), 4u);
  for (const std::string& k : keys) w.keys.Push(k);
  std::string text = "  $";
  const int before = w.pf.sounds;
  EXPECT_EQ(LineEditor(st, w.pf, 14, 23, 26, text, kModeEdit, false), kKeyEnter);
  EXPECT_EQ(text, "\x9c\x9d");  // the three columns keep what fits
  EXPECT_EQ(w.pf.sounds - before, 1);
  EXPECT_NE(RowText(w.pf.screen, 23).find(" cannot be stored"), std::string::npos);
}

// Names between the program and the system: a typed name holds the code
// page's letters and is opened by its UTF-8 name; one the system gave (a
// path in UTF-8) is kept; the system's text in the program's lines becomes
// the letters it holds, "?" for the rest.
TEST(Cp437Names, TypedNamesOpenAsUtf8AndTheSystemsTextBecomesLetters) {
  struct Case {
    std::string in, out;
  };
  const Case hostNames[] = {
      {"out.csv", "out.csv"},
      {"Caf\x82.csv", "Caf\xc3\xa9.csv"},
      {"/tmp/Stra\xe1" "e/\x9a" "ber.exp", "/tmp/Stra\xc3\x9f" "e/\xc3\x9c" "ber.exp"},
      {"/home/jos\xc3\xa9/kestrune.exp", "/home/jos\xc3\xa9/kestrune.exp"},  // the system's own
      {"", ""},
  };
  for (const Case& c : hostNames) EXPECT_EQ(HostName(c.in), c.out) << c.in;
  const Case texts[] = {
      {"kestrune", "kestrune"},
      {"Jos\xc3\xa9", "Jos\x82"},
      {"Pe\xc3\xb1" "a \xe2\x82\xac", "Pe\xa4" "a ?"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "??"},
      {"a\xffz\xc3", "a?z?"},
      {"\xc2\xa7\xe2\x96\x92\x01", "???"},  // a control code's picture, the fill, a control code
  };
  for (const Case& c : texts) EXPECT_EQ(HostTextToCp437(c.in), c.out) << c.in;
}

// Letters written as a base letter and a combining mark (text copied from
// PDFs, macOS file names) are the letters the code page holds; a mark that
// joins no letter it has makes one "?" with its character, counted once.
TEST(Cp437Names, LettersWithCombiningMarksAreTheCodePagesLetters) {
  struct Case {
    std::string in, out;
    int replaced;
  };
  const Case cases[] = {
      {"Mu\xcc\x88ller", "M\x81ller", 0},                 // u + diaeresis
      {"Pen\xcc\x83" "a Soci" "e\xcc\x81t" "e\xcc\x81", "Pe\xa4" "a Soci\x82t\x82", 0},
      {"A\xcc\x8a" "C\xcc\xa7", "\x8f\x80", 0},        // A + ring, C + cedilla
      {"o\xcc\x8b" "k", "?k", 1},                        // o + double acute: not in the code page
      {"\xc3\xa9\xcc\x81", "?", 1},                       // a mark on a letter already composed
      {"\xcc\x81x", "?x", 1},                              // a mark with nothing before it
      {"\xe2\x82\xac\xcc\x81\xcc\x80", "?", 1},           // marks on a character already replaced
  };
  for (const Case& c : cases) {
    int replaced = 0;
    EXPECT_EQ(Utf8ToCp437Text(c.in, &replaced), c.out) << c.in;
    EXPECT_EQ(replaced, c.replaced) << c.in;
    EXPECT_EQ(HostTextToCp437(c.in), c.out) << c.in;
  }
}

// A data file whose path has letters: the export screen's default name
// shows them as letters and the export reaches the file beside the data
// file; a path the code page cannot spell is kept in the system's bytes.
TEST(Cp437Names, DefaultExportNameShowsThePathsLettersAndOpensItsFile) {
  kstest::World w;
  w.Defaults("Jos\xc3\xa9");
  ASSERT_EQ(ExportFileName(w.st.sb), HostTextToCp437(w.Path("Jos\xc3\xa9")) + ".exp");
  EXPECT_NE(ExportFileName(w.st.sb).find("/Jos\x82.exp"), std::string::npos);
  kstest::PutRecord(w.st, 50, {.key1 = "A", .date = kToday, .start = T(9, 0), .stop = T(10, 0)});
  w.st.sw.quiet = true;
  ASSERT_EQ(ExportRun(w.st, w.pf), 0);
  EXPECT_NE(kstest::FileBytes(w.Path("Jos\xc3\xa9.exp")).find("\"Jos\xc3\xa9\",\"A\""), std::string::npos);
  const std::string cyrillic = w.Path("\xd0\x96uk");
  EXPECT_EQ(DefaultExportHeader(cyrillic).substr(20, cyrillic.size() + 4), cyrillic + ".exp");
}

// Keys from the shell (--key1 ranges, KSK1..KSK3 for /K and /S) come in
// UTF-8 and are matched against the records' letters.
TEST_F(LetterWorld, KeysFromTheShellMatchTheRecordsLetters) {
  Put(48, "Muz");
  Put(49, "M\x81ller");
  Put(50, "Nagel");
  st.sw.key1 = "M\xc3\xbcller..Nagel";
  CommandKeyRanges ranges;
  ASSERT_EQ(ReadCommandKeyRanges(st, ranges), "");
  EXPECT_FALSE(ranges.Match(st, 48));  // "Muz" sorts before "Müller"
  EXPECT_TRUE(ranges.Match(st, 49));
  EXPECT_TRUE(ranges.Match(st, 50));
  st.sw.key1 = "M\xc3\xbcller..Muz";
  EXPECT_NE(ReadCommandKeyRanges(st, ranges).find("sorts after"), std::string::npos);
  w.env["KSK1"] = "M\xc3\xbcller";
  w.env["KSK2"] = "Pe\xc3\xb1" "a";
  std::string raw[4];
  FormatEnvironmentKeys(st, w.pf, raw);
  EXPECT_EQ(st.envKey[1], "M\x81ller    ");
  EXPECT_EQ(st.envKey[2], "     Pe\xa4" "a");  // key 2 is an integer field here
}

TEST_F(LetterWorld, ExportFileNameWithLettersAndTheTimekeeperGoOutAsUtf8) {
  Put(50, "M\x81ller");
  st.sb.h[2] = w.Path("Jos\xc3\xa9");  // the data file's path as the system gave it
  std::string name = w.Path("Caf\x82.csv");
  name.resize(59, ' ');
  SetBytes(st.sb, pos::kExportFileName, name);
  st.sw.quiet = true;
  ASSERT_EQ(ExportRun(st, w.pf), 0);
  const std::string csv = kstest::FileBytes(w.Path("Caf\xc3\xa9.csv"));
  EXPECT_EQ(csv.rfind("\"Jos\xc3\xa9\",\"M\xc3\xbcller\",", 0), 0u) << csv;
  SetByte(st.sb, pos::kExportFileFormat, entry::kFixedLength);
  ASSERT_EQ(ExportRun(st, w.pf), 0);
  const std::string fixed = kstest::FileBytes(w.Path("Caf\xc3\xa9.csv")).substr(csv.size());
  EXPECT_EQ(fixed.rfind("Jos\xc3\xa9    M\xc3\xbcller    ", 0), 0u) << fixed;
}

}  // namespace
