// Packed values and the FieldTable derived from the settings.
#include <gtest/gtest.h>

#include <span>

#include "app/kestrune.h"
#include "datascreen/datascreen.h"
#include "help/help.h"
#include "store/store.h"
#include "support/fixture.h"

namespace {

using kstest::World;

TEST(StoreLayout, PackInt255EdgeCases) {
  struct Case {
    int v;
    std::string packed;
  } cases[] = {
      {1000, std::string("\x03\xeb", 2)}, {0, std::string(2, '\0')}, {-7, std::string(2, '\0')},
      {1, std::string("\x00\x01", 2)},    {254, std::string("\x00\xfe", 2)}, {255, std::string("\x01\x00", 2)},
      {4225, std::string("\x10\x91", 2)}, {254 * 255 + 254, std::string("\xfe\xfe", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(ks::PackInt255(c.v), c.packed) << c.v;
}

TEST(StoreLayout, UnpackInt255EdgeCases) {
  struct Case {
    std::string two;
    int v;
  } cases[] = {
      {std::string("\x03\xeb", 2), 1000},  {std::string(2, '\0'), 0},
      {std::string("\xfe\xfe", 2), -512},  {std::string("\x7f\x00", 2), 32385},
      {std::string("\x80\x80", 2), -32768}, {std::string("\x7e\xff", 2), 32385},
      {std::string("a"), 0},               {std::string(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ks::UnpackInt255(c.two), c.v);
  // Every byte stays below 255, so the packed form sorts as the number does.
  for (int v = 1; v < 254 * 255 + 254; v += 7)
    ASSERT_LT(ks::PackInt255(v), ks::PackInt255(v + 7)) << v;
  EXPECT_EQ(ks::DayNumber(1980, 1, 1), 1);
  EXPECT_EQ(ks::DayNumber(1991, 1, 1), 4225);
  EXPECT_EQ(ks::TicksOf(0, 0, 10), 0);
  EXPECT_EQ(ks::PackInt255(ks::TicksOf(0, 0, 10)), std::string(2, '\0'));
}

// Columns 1..8 of fields 1..9 (start, separator, end, next, previous,
// separator character, record position, record length).
using Row = std::array<int, 8>;

void ExpectRows(const ks::State& st, const std::vector<std::pair<int, Row>>& rows) {
  for (const auto& [field, row] : rows)
    for (int a = 1; a <= 8; ++a) EXPECT_EQ(ks::FieldAttr(st, field, a), row[a - 1]) << "field " << field << " attr " << a;
}

// The field table a new file builds: a record as the data file holds it
// reads back field by field, it is drawn in the columns under the headings,
// and Tab and Shift-Tab walk its fields in order (never onto the total).
TEST(StoreLayout, DefaultFieldTableReadsTheFileRecordAndWalksTheScreenRow) {
  World w;
  w.Defaults();
  const kstest::TestRecord r{.key1 = "Harbor", .key2 = "Design", .key3 = "B", .remarks = "Floor plan",
                             .date = kstest::kToday, .start = kstest::T(8, 25), .stop = kstest::T(9, 30),
                             .expense = 12.5f, .total = kstest::T(1, 5)};
  w.st.slot[50] = kstest::PackedRecord(r);
  EXPECT_EQ(ks::GetField(w.st, 50, ks::kFKey1), "Harbor    ");
  EXPECT_EQ(ks::GetField(w.st, 50, ks::kFKey2), "Design   ");
  EXPECT_EQ(ks::GetField(w.st, 50, ks::kFKey3), "B    ");
  EXPECT_EQ(ks::GetField(w.st, 50, ks::kFUser), "Floor plan" + std::string(16, ' '));
  EXPECT_EQ(ks::RecExpense(w.st, 50), 12.5f);
  EXPECT_EQ(ks::RecDate(w.st, 50), r.date);
  EXPECT_EQ(ks::RecStart(w.st, 50), r.start);
  EXPECT_EQ(ks::RecStop(w.st, 50), r.stop);
  EXPECT_EQ(ks::RecTotal(w.st, 50), *r.total);

  ks::SetCurrentIndex(w.st, 50);
  ks::BackToDataScreen(w.st, w.pf);
  EXPECT_EQ(w.Row(3), "  Project    Task   Code     Remarks              Expense Date Start End   Total");
  EXPECT_EQ(w.Row(20), "Harbor    Design   B    Floor plan                 12.50 20Dec  8:25  9:30  1:05");

  struct Stop {
    int field, col;
  };
  const Stop right[] = {{ks::kFKey2, 11}, {ks::kFKey3, 20}, {ks::kFUser, 25}, {ks::kFExpense, 51},
                        {ks::kFDate, 58}, {ks::kFStart, 64}, {ks::kFStop, 70}, {ks::kFKey1, 1}};
  const Stop left[] = {{ks::kFStop, 74}, {ks::kFStart, 68}, {ks::kFDate, 62}, {ks::kFExpense, 56},
                       {ks::kFUser, 50}, {ks::kFKey3, 24}, {ks::kFKey2, 19}, {ks::kFKey1, 10}};
  for (bool forward : {true, false}) {
    ks::SetByte(w.st.sb, ks::pos::kCurrentField, ks::kFKey1);
    ks::SetByte(w.st.sb, ks::pos::kCursorCol, 1);
    for (const Stop& s : forward ? std::span<const Stop>(right) : std::span<const Stop>(left)) {
      if (forward) ks::JumpRight(w.st, w.pf);
      else ks::JumpLeft(w.st, w.pf);
      const char* key = forward ? "Tab" : "Shift-Tab";
      EXPECT_EQ(ks::CurrentField(w.st), s.field) << key << " to " << s.field;
      EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kCursorCol), s.col) << key << " to " << s.field;
    }
  }
  for (int a = 0; a <= 8; ++a) EXPECT_EQ(ks::FieldAttr(w.st, 0, a), 0);
}

TEST(StoreLayout, WidthsThatReachPastTheTextAreaShortenTheLaterFields) {
  struct Case {
    int w1, w2, w3, w4;
    Row f1, f2, f3, f4;
  } cases[] = {
      // The user field is cut at 50; separators follow their fields.
      {20, 15, 10, 26,
       {1, 0, 20, 2, 8, 126, 1, 20}, {21, 20, 35, 3, 1, 126, 21, 15},
       {36, 35, 45, 4, 2, 126, 36, 10}, {46, 45, 50, 5, 3, 126, 46, 5}},
      // A key field not used takes no positions.
      {10, 0, 5, 40,
       {1, 0, 10, 2, 8, 126, 1, 10}, {11, 10, 10, 3, 1, 126, 11, 0},
       {11, 16, 15, 4, 2, 126, 11, 5}, {16, 24, 50, 5, 3, 126, 16, 35}},
      // Widths from a damaged file: nothing reaches the expense at 51.
      {250, 250, 250, 250,
       {1, 0, 50, 2, 8, 126, 1, 50}, {51, 50, 50, 3, 1, 126, 51, 0},
       {51, 50, 50, 4, 2, 126, 51, 0}, {51, 50, 50, 5, 3, 126, 51, 0}},
  };
  for (const Case& c : cases) {
    World w;
    w.Defaults();
    ks::SetByte(w.st.sb, ks::pos::kKey1Width, static_cast<uint8_t>(c.w1));
    ks::SetByte(w.st.sb, ks::pos::kKey2Width, static_cast<uint8_t>(c.w2));
    ks::SetByte(w.st.sb, ks::pos::kKey3Width, static_cast<uint8_t>(c.w3));
    ks::SetByte(w.st.sb, ks::pos::kUserWidth, static_cast<uint8_t>(c.w4));
    ks::BuildFieldTable(w.st);
    SCOPED_TRACE(c.w1);
    ExpectRows(w.st, {{1, c.f1}, {2, c.f2}, {3, c.f3}, {4, c.f4}});
    // Field access stays inside the record.
    ks::SetField(w.st, 1, ks::kFUser, std::string(60, 'u'));
    EXPECT_EQ(w.st.slot[1].size(), 62u);
    EXPECT_EQ(w.st.slot[1].substr(50), std::string(12, '\0'));
  }
}

TEST(StoreLayout, RecordViewFindsFieldsThroughTheTableOverTheBytesItIsGiven) {
  World w;
  w.Defaults();
  // Key 2 not used: key 3 and the user field move left by its 9 positions.
  ks::SetByte(w.st.sb, ks::pos::kKey2Width, 0);
  ks::BuildFieldTable(w.st);
  std::string bytes = ks::EmptyRecord();
  ks::RecordView rec(w.st.ft, bytes);
  rec.SetField(ks::kFKey1, "Acme");
  rec.SetField(ks::kFKey3, "toolong");   // cut to its 5 positions
  rec.SetField(ks::kFUser, "Notes");
  rec.SetDate(4225);
  rec.SetStart(1620);
  rec.SetExpense(12.5f);
  EXPECT_EQ(bytes.size(), 62u);
  EXPECT_EQ(bytes.substr(0, 10), std::string("Acme") + std::string(6, '\0'));
  EXPECT_EQ(bytes.substr(10, 5), "toolo");
  EXPECT_EQ(bytes.substr(15, 5), "Notes");
  EXPECT_EQ(bytes.substr(54, 4), ks::PackInt255(4225) + ks::PackInt255(1620));
  EXPECT_TRUE(rec.Bytes(ks::kFKey2).empty());
  EXPECT_EQ(rec.Date(), 4225);
  EXPECT_EQ(rec.Start(), 1620);
  EXPECT_EQ(rec.Stop(), 0);
  EXPECT_FLOAT_EQ(rec.Expense(), 12.5f);

  // A short record (a range bound read back trimmed) reads NULs past its
  // end in Field, nothing in Bytes, and grows only as far as a write needs.
  std::string shortRec = "Acme";
  ks::RecordView bound(w.st.ft, shortRec);
  EXPECT_EQ(bound.Field(ks::kFKey1), std::string("Acme") + std::string(6, '\0'));
  EXPECT_EQ(bound.Bytes(ks::kFKey1), "Acme");
  EXPECT_TRUE(bound.Bytes(ks::kFDate).empty());
  EXPECT_EQ(bound.Date(), 0);
  bound.SetField(ks::kFKey3, "x");
  EXPECT_EQ(shortRec.size(), 15u);
  EXPECT_EQ(shortRec.substr(10), std::string("x") + std::string(4, '\0'));
  // Slot access is the same view over the slot's bytes.
  w.st.slot[3] = bytes;
  EXPECT_EQ(ks::GetField(w.st, 3, ks::kFUser), ks::ConstRecordView(w.st.ft, bytes).Field(ks::kFUser));
  EXPECT_EQ(ks::RecDate(w.st, 3), 4225);
}

// The reads in place give what the copying reads give, for records cut at
// every length (a field whole, cut inside, or past the end) and for field
// tables that hold a field of one byte or none.
TEST(StoreLayout, InPlaceReadsAgreeWithTheCopiedFieldAtEveryRecordLength) {
  World w;
  w.Defaults();
  ks::BuildFieldTable(w.st);
  ks::FieldTable odd = w.st.ft;
  odd.a[ks::kFStart][ks::kFtRecLen] = 1;  // too short for a pair
  odd.a[ks::kFStop][ks::kFtRecPos] = 0;   // no such field
  odd.a[ks::kFKey2][ks::kFtRecLen] = 0;
  std::string full;
  for (int i = 0; i < ks::kRecordLen + 8; ++i) full += static_cast<char>(i % 3 == 0 ? 0xfe - i : 0x20 + i);
  for (const ks::FieldTable* ft : {&w.st.ft, &odd}) {
    for (size_t len = 0; len <= full.size(); ++len) {
      const std::string bytes = full.substr(0, len);
      const ks::ConstRecordView rec(*ft, bytes);
      for (int f = -1; f <= 10; ++f) {
        std::string spare;
        EXPECT_EQ(rec.Padded(f, spare), rec.Field(f)) << "field " << f << ", length " << len;
        EXPECT_EQ(rec.Pair(f), ks::UnpackInt255(rec.Field(f))) << "field " << f << ", length " << len;
      }
      w.st.ft = *ft;
      w.st.slot[2] = bytes;
      EXPECT_EQ(ks::RecDate(w.st, 2), ks::UnpackInt255(ks::GetField(w.st, 2, ks::kFDate))) << len;
      EXPECT_EQ(ks::RecStart(w.st, 2), ks::UnpackInt255(ks::GetField(w.st, 2, ks::kFStart))) << len;
      EXPECT_EQ(ks::RecStop(w.st, 2), ks::UnpackInt255(ks::GetField(w.st, 2, ks::kFStop))) << len;
      EXPECT_EQ(ks::RecTotal(w.st, 2), ks::UnpackInt255(ks::GetField(w.st, 2, ks::kFTotal))) << len;
    }
  }
}

// Whatever widths the text fields are given, the date, start, stop and total
// stay two-byte pairs in their places (code that reads them in place relies
// on it), and the expense its four bytes.
TEST(StoreLayout, ThePairsKeepTheirPlacesWhateverTheTextWidths) {
  World w;
  w.Defaults();
  const int widths[][4] = {{10, 9, 5, 26}, {0, 0, 0, 0}, {50, 50, 50, 50}, {1, 0, 49, 3}, {255, 255, 255, 255}};
  const ks::SPos width[4] = {ks::pos::kKey1Width, ks::pos::kKey2Width, ks::pos::kKey3Width, ks::pos::kUserWidth};
  for (const auto& row : widths) {
    for (int k = 0; k < 4; ++k) ks::SetByte(w.st.sb, width[k], static_cast<uint8_t>(row[k]));
    ks::BuildFieldTable(w.st);
    EXPECT_EQ(ks::FieldAttr(w.st, ks::kFExpense, ks::kFtRecPos), 51);
    EXPECT_EQ(ks::FieldAttr(w.st, ks::kFExpense, ks::kFtRecLen), 4);
    for (int f = ks::kFDate; f <= ks::kFTotal; ++f) {
      EXPECT_EQ(ks::FieldAttr(w.st, f, ks::kFtRecPos), 55 + 2 * (f - ks::kFDate)) << f << " " << row[0];
      EXPECT_EQ(ks::FieldAttr(w.st, f, ks::kFtRecLen), 2) << f << " " << row[0];
    }
  }
}

TEST(StoreLayout, SeparatorSettingsAndDateSeparator) {
  World w;
  w.Defaults();
  ks::SetByte(w.st.sb, ks::pos::kKey1SepCol, 11);   // right of the field: numbers right-aligned
  ks::SetByte(w.st.sb, ks::pos::kKey2SepCol, 40);   // beyond: held to one right
  ks::SetByte(w.st.sb, ks::pos::kKey3SepCol, 22);   // inside
  ks::SetByte(w.st.sb, ks::pos::kKey3SepChar, '-');
  ks::SetByte(w.st.sb, ks::pos::kDecimalChar, ',');
  ks::SetByte(w.st.sb, ks::pos::kExpenseDecimalPos, '9');
  ks::BuildFieldTable(w.st);
  EXPECT_EQ(ks::FieldAttr(w.st, 1, ks::kFtSep), 11);
  EXPECT_EQ(ks::FieldAttr(w.st, 2, ks::kFtSep), 20);
  EXPECT_EQ(ks::FieldAttr(w.st, 3, ks::kFtSep), 22);
  EXPECT_EQ(ks::FieldAttr(w.st, 3, ks::kFtSepChar), '-');
  EXPECT_EQ(ks::FieldAttr(w.st, 5, ks::kFtSepChar), ',');
  EXPECT_EQ(ks::FieldAttr(w.st, 5, ks::kFtSep), '9');

  struct Case {
    char code;
    int sepChar, sepCol;
  } cases[] = {{'1', '/', 60}, {'2', '/', 60}, {'3', ' ', 60}, {'4', ' ', 60},
               {'5', '-', 60}, {'6', '-', 60}, {'0', 126, 50}, {'x', 126, 50}};
  for (const Case& c : cases) {
    ks::SetByte(w.st.sb, ks::pos::kShortDateFormat, static_cast<uint8_t>(c.code));
    ks::BuildFieldTable(w.st);
    EXPECT_EQ(ks::FieldAttr(w.st, 6, ks::kFtSepChar), c.sepChar) << c.code;
    EXPECT_EQ(ks::FieldAttr(w.st, 6, ks::kFtSep), c.sepCol) << c.code;
  }
}

// A new file's settings: stored and loaded back unchanged, its report
// ranges marked unset, its ring sorted by date and start, its screens in
// bright white on blue, and its HelpStore bases those a located block gets.
// The two settings strings of a new file byte for byte, written out from
// the layout's list of new-file values, and the settings table's own rules.
TEST(StoreLayout, NewFileBytesAndTheSettingsTableAgree) {
  World w;
  w.Defaults();
  auto pair = [](int v) { return ks::PackInt255(v); };
  struct Put {
    int h, p;
    std::string bytes;
  } puts[] = {
      {1, 1, "\x01"}, {1, 2, "\x04"}, {1, 4, " "}, {1, 5, "\x0a"}, {1, 7, "\x09"}, {1, 8, "\x0a"},
      {1, 9, "\x05"}, {1, 10, "\x13"}, {1, 12, "s"}, {1, 13, "92a"}, {1, 19, "\x3e"}, {1, 20, "\x01"},
      {1, 21, "\x01"}, {1, 22, "\x05"}, {1, 23, "\x14"}, {1, 26, "r"}, {1, 27, "y"}, {1, 31, "\x0a"},
      {1, 33, "\x01"}, {1, 43, pair(1630)}, {1, 45, pair(2019)}, {1, 51, pair(1922)}, {1, 53, pair(2019)},
      {1, 57, "\x06\x07"}, {1, 63, " "}, {1, 64, "\x1a"}, {1, 65, "\x18"}, {1, 66, "~~~~"}, {1, 73, "7"},
      {1, 76, "."}, {1, 77, pair(1948)}, {1, 79, "\x08"},
      {8, 1, "\x01"}, {8, 2, "\x06"}, {8, 4, "0"}, {8, 5, "n"}, {8, 7, "b"}, {8, 11, "\x05"}, {8, 16, "6"},
      {8, 17, "n"}, {8, 18, "n"}, {8, 20, ","}, {8, 21, "  $"}, {8, 24, "l"}, {8, 27, pair(2003)},
  };
  std::string want[9];
  want[1].assign(80, '\0');
  want[8].assign(80, '\0');
  for (const Put& p : puts) want[p.h].replace(static_cast<size_t>(p.p - 1), p.bytes.size(), p.bytes);
  EXPECT_EQ(w.st.sb.h[1], want[1]);
  EXPECT_EQ(w.st.sb.h[8], want[8]);

  // One row per place, in position order, none overlapping the next.
  const auto table = ks::SettingsTable();
  for (size_t i = 1; i < table.size(); ++i) {
    const ks::SettingRow& a = table[i - 1];
    const ks::SettingRow& b = table[i];
    EXPECT_TRUE(a.at.h < b.at.h || (a.at.h == b.at.h && a.at.p + a.bytes <= b.at.p))
        << a.at.h << ":" << a.at.p << " then " << b.at.h << ":" << b.at.p;
  }
  for (const ks::SettingRow& r : table) {
    SCOPED_TRACE(std::to_string(r.at.h) + ":" + std::to_string(r.at.p));
    EXPECT_TRUE(r.text == nullptr || std::string(r.text).size() == static_cast<size_t>(r.bytes));
    if (r.kind == ks::SettingKind::kNumber && r.step == 1) {
      // A stepped count starts inside its range.
      EXPECT_GE(r.value, r.min);
      EXPECT_LE(r.value, r.max);
    }
    if (r.kind == ks::SettingKind::kList && r.list != ks::listid::kPrinter && r.list != ks::listid::kGrouping) {
      // A new file's code is an entry of its list, or NUL (shown as the
      // first entry); the export date is the one named exception.
      const auto list = ks::OptionList(w.st, r.list);
      ASSERT_FALSE(list.empty());
      bool listed = r.value == 0 || r.value == ks::entry::kDateNewExport;
      for (const ks::ListEntry& e : list) listed = listed || e.code == r.value;
      EXPECT_TRUE(listed);
    }
    if (r.kind != ks::SettingKind::kState) {
      EXPECT_NE(r.help, 0);
    }
    // A value rewritten at start or given to an old file is a new file's
    // value too.
    if (r.start || r.upgrade) {
      EXPECT_EQ(ks::GetBytes(w.st.sb, r.at, r.bytes),
                r.text ? std::string(r.text) : std::string(1, static_cast<char>(r.value)));
    }
  }
}

TEST(StoreLayout, NewFileSettingsRoundTripAndBehave) {
  World w;
  w.Defaults();
  const ks::SettingsBlock fresh = w.st.sb;
  EXPECT_EQ(fresh.h[1].size(), 80u);
  EXPECT_EQ(fresh.h[8].size(), 80u);
  EXPECT_EQ(fresh.h[2], w.Path("kestrune"));
  EXPECT_EQ(w.st.slotCount, 50);
  EXPECT_TRUE(ks::RangesUnset(w.st));
  EXPECT_EQ(ks::FirstHelpMessage(w.st, w.pf), 13);  // its release is not one to warn about

  // Through the file: eight headers, the slots, and the same settings back.
  ks::MarkChanged(w.st);
  ASSERT_EQ(ks::StoreDataFile(w.st, w.pf), 0);
  const std::string bytes = kstest::FileBytes(w.Path("kestrune.dat"));
  ASSERT_EQ(bytes.size(), 80u * (8 + 50));
  EXPECT_EQ(bytes.substr(80, w.Path("kestrune").size()), w.Path("kestrune"));
  {
    World back;
    back.st.baseName = w.Path("kestrune");
    ASSERT_EQ(ks::LoadDataFile(back.st, back.pf), 0);
    ks::BuildFieldTable(back.st);
    EXPECT_FALSE(back.st.newFile);
    ks::SettingsBlock want = fresh;
    ks::SetByte(want, ks::pos::kVideoMode, 3);  // the load's own: colours until start-up finds none
    for (int k : {1, 3, 4, 5, 6, 7, 8})
      EXPECT_EQ(back.st.sb.h[k], k == 1 ? want.h[k] : ks::TrimRightBlanks(want.h[k])) << "header " << k;
    EXPECT_TRUE(ks::RangesUnset(back.st));
  }

  // The ring sorts by date, then start.
  kstest::PutRecord(w.st, 48, {.key1 = "C", .date = kstest::kToday, .start = kstest::T(9, 0)});
  kstest::PutRecord(w.st, 49, {.key1 = "A", .date = kstest::kToday - 1, .start = kstest::T(10, 0)});
  kstest::PutRecord(w.st, 50, {.key1 = "B", .date = kstest::kToday, .start = kstest::T(8, 0)});
  ks::SortRing(w.st, w.pf);
  EXPECT_EQ(ks::GetField(w.st, 48, ks::kFKey1).substr(0, 1) + ks::GetField(w.st, 49, ks::kFKey1).substr(0, 1) +
                ks::GetField(w.st, 50, ks::kFKey1).substr(0, 1),
            "ABC");

  // The data screen in the new file's colours.
  ks::SetCurrentIndex(w.st, 50);
  ks::BackToDataScreen(w.st, w.pf);
  EXPECT_EQ(w.pf.screen.cells[2][2].fg, 15);
  EXPECT_EQ(w.pf.screen.cells[2][2].bg, 1);

  // The program's own block, far into its file, leaves every base as it is.
  ASSERT_EQ(ks::FileOpenRandom(w.pf.files, 1, KS_BINARY, true, 80), 0);
  ASSERT_TRUE(ks::LocateHelpStore(w.st, w.pf, 1));
  for (ks::SPos p : {ks::pos::kHelpBase, ks::pos::kWelcomeBase, ks::pos::kQuickStartBase, ks::pos::kSampleBase,
                     ks::pos::kManualBase, ks::pos::kManualPosition})
    EXPECT_EQ(ks::GetPair(w.st.sb, p), ks::GetPair(fresh, p));

  // Start-up rewrites the screen state whatever the file held: back to a
  // new file's values.
  ks::SetByte(w.st.sb, ks::pos::kChanged, ' ');
  ks::SetByte(w.st.sb, ks::pos::kRecordLength, 99);
  ks::SetByte(w.st.sb, ks::pos::kFirstListRow, 0);
  ks::SetByte(w.st.sb, ks::pos::kEditedField, 3);
  ks::SetByte(w.st.sb, ks::pos::kInsertMode, 9);
  ks::SetBytes(w.st.sb, ks::pos::kSortField1, "\x01\x02");
  ks::SetPair(w.st.sb, ks::pos::kHelpBase, 7);
  ks::SetBytes(w.st.sb, ks::pos::kRelease, "23b");
  ks::ApplyStartupValues(w.st);
  for (ks::SPos p : {ks::pos::kChanged, ks::pos::kRecordLength, ks::pos::kFirstListRow, ks::pos::kEditedField,
                     ks::pos::kInsertMode})
    EXPECT_EQ(ks::GetByte(w.st.sb, p), ks::GetByte(fresh, p)) << p.h << ":" << p.p;
  EXPECT_EQ(ks::GetBytes(w.st.sb, ks::pos::kSortField1, 2), ks::GetBytes(fresh, ks::pos::kSortField1, 2));
  EXPECT_EQ(ks::GetPair(w.st.sb, ks::pos::kHelpBase), ks::GetPair(fresh, ks::pos::kHelpBase));
  EXPECT_EQ(ks::GetBytes(w.st.sb, ks::pos::kRelease, 3), ks::GetBytes(fresh, ks::pos::kRelease, 3));
  EXPECT_EQ(ks::GetByte(w.st.sb, ks::pos::kRecordLength), ks::kRecordLen);
}

}  // namespace
