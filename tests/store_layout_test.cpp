// Packed values and the FieldTable derived from the settings.
#include <gtest/gtest.h>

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

TEST(StoreLayout, DefaultFieldTable) {
  World w;
  w.Defaults();
  ExpectRows(w.st, {
                       {1, {1, 0, 10, 2, 8, 126, 1, 10}},
                       {2, {11, 10, 19, 3, 1, 126, 11, 9}},
                       {3, {20, 19, 24, 4, 2, 126, 20, 5}},
                       {4, {25, 24, 50, 5, 3, 126, 25, 26}},
                       {5, {51, '6', 56, 6, 4, '.', 51, 4}},
                       {6, {58, 50, 62, 7, 5, 126, 55, 2}},
                       {7, {64, 66, 68, 8, 6, 58, 57, 2}},
                       {8, {70, 72, 74, 1, 7, 58, 59, 2}},
                       {9, {76, 78, 80, 0, 0, 58, 61, 2}},
                   });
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

TEST(StoreLayout, NewFileAndStartUpValues) {
  World w;
  w.Defaults();
  const ks::SettingsBlock& sb = w.st.sb;
  EXPECT_EQ(sb.h[1].size(), 80u);
  EXPECT_EQ(sb.h[8].size(), 80u);
  EXPECT_EQ(sb.h[3], std::string(80, '\x03'));
  EXPECT_EQ(sb.h[4], std::string(80, 'z'));
  EXPECT_EQ(sb.h[5], "  Project    Task   Code     Remarks");
  EXPECT_EQ(sb.h[7], std::string(6, '\0'));
  EXPECT_EQ(sb.h[2], w.Path("kestrune"));
  EXPECT_EQ(ks::GetBytes(sb, ks::pos::kRelease, 3), "92a");
  EXPECT_EQ(ks::GetByte(sb, ks::pos::kColors), 'y');
  EXPECT_EQ(ks::GetByte(sb, ks::pos::kHoldDownKeys), 6);
  EXPECT_EQ(ks::GetPair(sb, ks::pos::kHelpBase), 1630);
  EXPECT_EQ(ks::GetPair(sb, ks::pos::kSampleBase), 2003);
  EXPECT_EQ(ks::GetPair(sb, ks::pos::kManualPosition), 2019);
  EXPECT_EQ(ks::GetBytes(sb, ks::pos::kSortField1, 2), "\x06\x07");
  EXPECT_EQ(w.st.slotCount, 50);

  // Start-up rewrites the screen state whatever the file held.
  ks::SetByte(w.st.sb, ks::pos::kChanged, ' ');
  ks::SetByte(w.st.sb, ks::pos::kRecordLength, 99);
  ks::SetByte(w.st.sb, ks::pos::kFirstListRow, 0);
  ks::SetByte(w.st.sb, ks::pos::kEditedField, 3);
  ks::SetByte(w.st.sb, ks::pos::kInsertMode, 9);
  ks::SetBytes(w.st.sb, ks::pos::kSortField1, "\x01\x02");
  ks::SetPair(w.st.sb, ks::pos::kHelpBase, 7);
  ks::ApplyStartupValues(w.st);
  EXPECT_EQ(ks::GetByte(sb, ks::pos::kChanged), 's');
  EXPECT_EQ(ks::GetByte(sb, ks::pos::kRecordLength), 62);
  EXPECT_EQ(ks::GetByte(sb, ks::pos::kFirstListRow), 5);
  EXPECT_EQ(ks::GetByte(sb, ks::pos::kEditedField), 0);
  EXPECT_EQ(ks::GetByte(sb, ks::pos::kInsertMode), 4);
  EXPECT_EQ(ks::GetBytes(sb, ks::pos::kSortField1, 2), "\x06\x07");
  EXPECT_EQ(ks::GetPair(sb, ks::pos::kHelpBase), 1630);
}

}  // namespace
