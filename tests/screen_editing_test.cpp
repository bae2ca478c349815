// Field editing on the data screen: typing, the separator, Delete and
// Backspace, the field stores with their checks, Tab cycling and jumps.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "support/fixture.h"

using namespace ks;

namespace {

using kstest::kToday;

using kstest::T;

struct Editing : ::testing::Test {
  kstest::World w;
  State& st = w.st;
  void SetUp() override {
    w.Defaults();
    SetByte(st.sb, pos::kWarningSounds, 'y');
  }
  void Put(int slot, const std::string& k1, int date, int start, int stop, float expense = 0) {
    kstest::PutRecord(st, slot, {.key1 = k1, .date = date, .start = start, .stop = stop, .expense = expense});
  }
  // Shows the ring with record `current` on the cursor row, the cursor on
  // column col of field f.
  void Edit(int current, int f, int col, bool insert) {
    SetCurrentIndex(st, current);
    SetByte(st.sb, pos::kRedraw, 'r');
    SetByte(st.sb, pos::kCurrentField, static_cast<uint8_t>(f));
    SetByte(st.sb, pos::kCursorCol, static_cast<uint8_t>(col));
    SetByte(st.sb, pos::kInsertMode, insert ? 0 : 4);
    RefreshScreen(st, w.pf);
  }
  // Keys as the main loop hands them out: the field's separator character
  // goes to SeparatorKey, everything else is typed.
  void Type(const std::string& keys) {
    for (char c : keys) {
      if (static_cast<uint8_t>(c) == FieldAttr(st, CurrentField(st), kFtSepChar)) SeparatorKey(st, w.pf);
      else TypeChar(st, w.pf, std::string(1, c));
    }
  }
  int Col() { return GetByte(st.sb, pos::kCursorCol); }
  int Saved() { return GetByte(st.sb, pos::kSavedHelpNumber); }
  std::string Cells(int row, int col, int n) { return RowText(w.pf.screen, row).substr(col - 1, n); }
};

TEST_F(Editing, ExpenseTypedCalculatorStyleThenDecimals) {
  Put(50, "A", kToday, T(9, 0), T(9, 30));
  Edit(50, kFExpense, 53, true);
  Type("123");
  EXPECT_EQ(Cells(20, 51, 3), "123");
  EXPECT_EQ(Col(), 53);
  Type(".");
  EXPECT_EQ(Col(), 55);
  Type("4");
  EXPECT_EQ(Cells(20, 51, 6), "123.4 ");
  EXPECT_EQ(Col(), 56);
  StoreField(st, w.pf);
  EXPECT_FLOAT_EQ(RecExpense(st, 50), 123.4f);
  EXPECT_EQ(GetByte(st.sb, pos::kEditedField), 0);
  EXPECT_EQ(GetByte(st.sb, pos::kChanged), 's');
}

TEST_F(Editing, ExpenseStoredAsShown) {
  struct Case {
    char code;
    float value;
  };
  for (const Case& c : {Case{'6', 12.0f}, Case{'7', 4.5f}, Case{'6', 12.45f}, Case{'9', 1234.0f}}) {
    SCOPED_TRACE(c.value);
    SetByte(st.sb, pos::kExpenseDecimalPos, static_cast<uint8_t>(c.code));
    BuildFieldTable(st);
    Put(50, "A", kToday, T(9, 0), T(9, 30), c.value);
    Edit(50, kFExpense, 51, false);
    SetRecExpense(st, 50, 0);
    SetByte(st.sb, pos::kEditedField, kFExpense);
    StoreField(st, w.pf);
    EXPECT_FLOAT_EQ(RecExpense(st, 50), c.value);
  }
}

TEST_F(Editing, RefusedKeysShowHelp57AndChangeNothing) {
  Put(50, "A", kToday, T(9, 0), T(9, 30), 5);
  Edit(50, kFExpense, 53, true);
  std::string before = RowText(w.pf.screen, 20);
  int sounds = w.pf.sounds;
  Type("x");
  EXPECT_EQ(Saved(), 57);
  EXPECT_EQ(w.pf.sounds, sounds + 1);
  EXPECT_EQ(RowText(w.pf.screen, 20), before);
  EXPECT_EQ(w.pf.screen.cells[21][0].fg, 15);  // bright white on black
  EXPECT_EQ(w.pf.screen.cells[21][0].bg, 0);
  TypeChar(st, w.pf, std::string(1, '\x07'));  // control characters are refused too
  EXPECT_EQ(RowText(w.pf.screen, 20), before);
}

TEST_F(Editing, KeyFieldsAlignByTheirSeparator) {
  SetByte(st.sb, pos::kKey2SepCol, 20);  // right of key 2 (11..19): a number field
  BuildFieldTable(st);
  Put(50, "", kToday, T(9, 0), T(9, 30));
  Edit(50, kFKey2, 19, true);
  Type("42");
  EXPECT_EQ(Cells(20, 11, 9), "       42");
  StoreField(st, w.pf);
  EXPECT_EQ(GetField(st, 50, kFKey2), "       42");

  Edit(50, kFKey1, 3, false);
  Type("AB");
  StoreField(st, w.pf);
  EXPECT_EQ(GetField(st, 50, kFKey1), "AB        ");
}

TEST_F(Editing, DeleteAndBackspace) {
  Put(50, "ABCD", kToday, T(9, 0), T(9, 30));
  Edit(50, kFKey1, 3, true);
  BackspaceKey(st, w.pf);  // removes the B before the cursor
  EXPECT_EQ(Cells(20, 1, 5), "ACD  ");
  EXPECT_EQ(Col(), 2);
  DeleteChar(st, w.pf);  // removes the C under the cursor
  EXPECT_EQ(Cells(20, 1, 5), "AD   ");
  Edit(50, kFKey1, 1, true);
  BackspaceKey(st, w.pf);  // at the first column: leaves for the stop field
  EXPECT_EQ(CurrentField(st), kFStop);
  EXPECT_EQ(Col(), 74);
}

TEST_F(Editing, DateWithoutAYear) {
  SetByte(st.sb, pos::kShortDateFormat, '1');  // mm/dd
  BuildFieldTable(st);
  w.clock.Set(2027, 1, 5, 9, 0, 0);
  int jan5 = (2027 - 1980) * 384 + 5;
  Put(50, "A", jan5, T(8, 0), T(8, 30));
  Edit(50, kFDate, 58, false);
  Type("12/31");  // the last digit leaves the field
  EXPECT_EQ(RecDate(st, 50), (2026 - 1980) * 384 + 11 * 32 + 31);
  EXPECT_EQ(CurrentField(st), kFStart);

  int before = RecDate(st, 50);
  int sounds = w.pf.sounds;
  Edit(50, kFDate, 58, false);
  Type("02/30");
  EXPECT_EQ(RecDate(st, 50), before);
  EXPECT_EQ(Saved(), 12);
  EXPECT_GT(w.pf.sounds, sounds);
}

TEST_F(Editing, TypedStartIsOneTickAfterItsMinute) {
  Put(50, "A", kToday, T(9, 0), T(10, 0));
  Edit(50, kFStart, 64, false);
  Type(" 9:30");
  EXPECT_EQ(RecStart(st, 50), T(9, 30) + 1);
  EXPECT_EQ(Cells(20, 64, 5), " 9:30");
  EXPECT_EQ(RecTotal(st, 50), T(0, 30));
  // Retyping what is shown changes nothing.
  Edit(50, kFStart, 64, false);
  Type(" 9:30");
  EXPECT_EQ(RecStart(st, 50), T(9, 30) + 1);
}

TEST_F(Editing, TwelveHourReadings) {
  SetByte(st.sb, pos::kClockType, 12);
  struct Case {
    int field, start, stop;
    const char* typed;
    int stored;
  };
  const Case cases[] = {
      {kFStop, T(13, 0), T(14, 0), " 5:00", T(17, 0)},
      {kFStart, T(9, 0), T(17, 0), " 8:00", T(8, 0) + 1},
      {kFStart, T(9, 0), T(16, 0), " 3:00", T(15, 0) + 1},
      {kFStart, T(9, 0), T(14, 0), " 3:00", T(3, 0) + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Put(50, "A", kToday, c.start, c.stop);
    Edit(50, c.field, FieldAttr(st, c.field, kFtStart), false);
    Type(c.typed);
    EXPECT_EQ(c.field == kFStart ? RecStart(st, 50) : RecStop(st, 50), c.stored);
  }
}

TEST_F(Editing, BlankStopRunsTheRecordAgain) {
  Put(50, "A", kToday, T(9, 0), T(10, 0));
  Edit(50, kFStop, 70, false);
  Type("    ");  // four blanks: the colon column is skipped
  EXPECT_EQ(RecStop(st, 50), 0);
  EXPECT_EQ(GetByte(st.sb, pos::kRecordState), 'o');
  EXPECT_EQ(RecTotal(st, 50), 0);
}

TEST_F(Editing, TabCyclesKeyValuesWithWrap) {
  Put(47, "BETA", kToday, T(8, 0), T(8, 10));
  Put(48, "ALPHA", kToday, T(8, 10), T(8, 20));
  Put(49, "GAMMA", kToday, T(8, 20), T(8, 30));
  Put(50, "BETA", kToday, T(8, 30), T(8, 40));
  Edit(50, kFKey1, 1, false);
  const char* forwards[] = {"GAMMA", "ALPHA", "BETA"};
  for (const char* v : forwards) {
    CycleKeyValue(st, w.pf, true);
    std::string padded = std::string(v).append(10 - std::string(v).size(), ' ');
    EXPECT_EQ(GetField(st, 50, kFKey1), padded);
    EXPECT_EQ(Cells(20, 1, 10), padded);
  }
  CycleKeyValue(st, w.pf, false);
  EXPECT_EQ(GetField(st, 50, kFKey1), "ALPHA     ");
  CycleKeyValue(st, w.pf, false);
  EXPECT_EQ(GetField(st, 50, kFKey1), "GAMMA     ");
  EXPECT_EQ(Col(), 1);

  // An edit on screen is stored before the search: from "DELTA" Tab finds GAMMA.
  Type("DELTA");
  CycleKeyValue(st, w.pf, true);
  EXPECT_EQ(GetField(st, 50, kFKey1), "GAMMA     ");
}

TEST_F(Editing, JumpsSkipTheTimeFieldsOfANarrativeLine) {
  Put(49, "A", kToday, T(9, 0), T(10, 0));
  Put(50, "A", kToday, T(9, 0) + 1, T(9, 0) + 1);
  Edit(50, kFDate, 58, false);
  JumpRight(st, w.pf);
  EXPECT_EQ(CurrentField(st), kFKey1);
  EXPECT_EQ(Col(), 1);
  EXPECT_EQ(GetByte(st.sb, pos::kHelpNumber), kFKey1);
  JumpLeft(st, w.pf);
  EXPECT_EQ(CurrentField(st), kFDate);
  EXPECT_EQ(Col(), 62);
  // The refresh moves the cursor out of a time field it cannot be in.
  SetByte(st.sb, pos::kCurrentField, kFStop);
  RefreshScreen(st, w.pf);
  EXPECT_EQ(CurrentField(st), kFDate);
}

TEST_F(Editing, OptionalKeysLoseTheirPlaceholders) {
  Put(50, "A", kToday, T(9, 0), T(10, 0));
  SetField(st, 50, kFKey2, std::string(9, static_cast<char>(kPlaceholder)));
  Edit(50, kFKey2, 11, false);
  JumpRight(st, w.pf);
  EXPECT_EQ(GetField(st, 50, kFKey2), std::string(9, ' '));
  EXPECT_EQ(CurrentField(st), kFKey3);
}

TEST_F(Editing, LeavingAnUnkeyedRecordWarns) {
  Put(49, std::string(10, static_cast<char>(kPlaceholder)), kToday, T(9, 0), T(10, 0));
  Put(50, "B", kToday, T(10, 0), T(11, 0));
  Edit(49, kFKey1, 1, false);
  int sounds = w.pf.sounds;
  ApplyRedraw(st, w.pf, KeyDown(st, w.pf));
  EXPECT_EQ(Saved(), 11);
  EXPECT_EQ(w.pf.sounds, sounds + 1);
  EXPECT_EQ(CurrentIndex(st), 50);
}

TEST_F(Editing, FirstTimeKeyValueAsksHelp9) {
  for (int i = 20; i <= 50; ++i) Put(i, i % 2 ? "ODD" : "EVEN", kToday, T(1, 0) + 3 * i, T(1, 0) + 3 * i + 2);
  Edit(50, kFKey1, 1, false);
  Type("EVEN");
  StoreField(st, w.pf);
  EXPECT_NE(Saved(), 9);
  Edit(50, kFKey1, 1, false);
  Type("NEWONE");
  StoreField(st, w.pf);
  EXPECT_EQ(Saved(), 9);
  EXPECT_EQ(GetField(st, 50, kFKey1), "NEWONE    ");  // the value is kept
}

TEST_F(Editing, FormatKeyValueByFieldKind) {
  SetByte(st.sb, pos::kKey2SepCol, 20);       // key 2 right-aligned
  SetByte(st.sb, pos::kKey3SepCol, 22);       // key 3 (20..24) split at column 22
  SetByte(st.sb, pos::kKey3SepChar, '-');
  BuildFieldTable(st);
  EXPECT_EQ(FormatKeyValue(st, kFKey1, "ACME"), "ACME      ");
  EXPECT_EQ(FormatKeyValue(st, kFKey1, "ABCDEFGHIJKL"), "ABCDEFGHIJ");
  EXPECT_EQ(FormatKeyValue(st, kFKey2, "7"), "        7");
  EXPECT_EQ(FormatKeyValue(st, kFKey3, "1-23"), " 1-23");
  EXPECT_EQ(FormatKeyValue(st, kFKey3, "12"), "12-  ");
}

TEST_F(Editing, KeyTheFieldCannotStoreIsRefusedWhenTyped) {
  SetByte(st.sb, pos::kKey2SepCol, 20);  // key 2 an integer field (right-justified)
  BuildFieldTable(st);
  Put(50, "Caf", kToday, T(9, 0), T(10, 0));
  struct Case {
    int field, col;
    std::string key;  // code page 437, as the terminal's keys arrive
    bool taken;
  };
  const Case cases[] = {
      {kFKey1, 4, "\x82", true},  // e acute
      {kFKey1, 4, "\x81", true},  // u umlaut
      {kFKey1, 4, "\xe1", true},  // sharp s
      {kFKey1, 4, "\x80", true},  // C cedilla
      {kFKey1, 4, "\xfe", true},  // the highest letter
      {kFKey1, 4, "~", true},
      {kFKey1, 4, "\xb1", false},  // the fill of untyped keys
      {kFKey1, 4, "\xfa", false},  // the ditto dot
      {kFKey1, 4, "\xff", false},  // the no-break space
      {kFKey1, 4, "\x7f", false},
      {kFKey2, 19, "\xa4", true},  // n tilde: an integer field keeps the letters too
      {kFKey2, 19, "7", true},
  };
  for (const Case& c : cases) {
    Edit(50, c.field, c.col, false);
    SetByte(st.sb, pos::kSavedHelpNumber, 0);
    std::string before = Cells(GetByte(st.sb, pos::kCursorRow), 1, 80);
    TypeChar(st, w.pf, c.key);
    std::string shown = Cells(GetByte(st.sb, pos::kCursorRow), c.col, 1);
    StoreField(st, w.pf);
    if (c.taken) {
      EXPECT_EQ(shown, c.key) << c.field << " " << c.key;
      EXPECT_NE(GetField(st, 50, c.field).find(c.key), std::string::npos) << c.key;
    } else {
      EXPECT_EQ(Saved(), 57) << c.key;
      EXPECT_EQ(Cells(GetByte(st.sb, pos::kCursorRow), 1, 80), before) << c.key;
    }
    Put(50, "Caf", kToday, T(9, 0), T(10, 0));
  }
}

TEST_F(Editing, UnreadableTimeIsRefusedAndTheOldTimeKept) {
  struct Case {
    int field;
    std::string typed;
    int start, stop, help;  // what the record holds afterwards, the message
  };
  const Case cases[] = {
      {kFStart, "78:45", T(9, 0), T(10, 0), 7},
      {kFStop, "25:00", T(9, 0), T(10, 0), 8},
      {kFStop, "9:75", T(9, 0), T(10, 0), 8},
      {kFStart, " 8:30", T(8, 30) + 1, T(10, 0), 0},  // a readable time is stored
      {kFStop, "  :  ", T(9, 0), 0, 0},                // a blanked stop runs again
  };
  for (const Case& c : cases) {
    Put(50, "A", kToday, T(9, 0), T(10, 0));
    Edit(50, c.field, FieldAttr(st, c.field, kFtStart), false);
    SetByte(st.sb, pos::kSavedHelpNumber, 0);
    Type(c.typed);
    StoreField(st, w.pf);
    EXPECT_EQ(RecStart(st, 50), c.start) << c.typed;
    EXPECT_EQ(RecStop(st, 50), c.stop) << c.typed;
    if (c.help != 0) {
      EXPECT_EQ(Saved(), c.help) << c.typed;
      // The field shows the time the record kept.
      std::string kept = c.field == kFStart ? " 9:00" : "10:00";
      EXPECT_EQ(Cells(50 - GetWord(st.sb, pos::kTopIndex) + TopRow(st), FieldAttr(st, c.field, kFtStart), 5), kept);
    }
  }
}

TEST_F(Editing, CursorFollowsTheRecordAStoreMovesInTheRing) {
  struct Case {
    int field;
    std::string typed;
    int from, to;  // the edited record's slot before and after the store
  };
  const Case cases[] = {
      {kFStart, "12:00", 48, 50},
      {kFDate, "19Dec", 50, 48},
  };
  for (const Case& c : cases) {
    Put(48, "A", kToday, T(9, 0), T(9, 30));
    Put(49, "B", kToday, T(10, 0), T(10, 30));
    Put(50, "C", kToday, T(11, 0), T(11, 30));
    std::string key = GetField(st, c.from, kFKey1);
    Edit(c.from, c.field, FieldAttr(st, c.field, kFtStart), false);
    Type(c.typed);
    StoreField(st, w.pf);
    EXPECT_EQ(CurrentIndex(st), c.to) << c.typed;
    EXPECT_EQ(GetField(st, CurrentIndex(st), kFKey1), key) << c.typed;
    EXPECT_EQ(Cells(GetByte(st.sb, pos::kCursorRow), 1, 10), key) << c.typed;
    // The next keys edit the same record.
    Edit(CurrentIndex(st), kFUser, FieldAttr(st, kFUser, kFtStart), false);
    Type("moved");
    StoreField(st, w.pf);
    EXPECT_EQ(GetField(st, c.to, kFUser).substr(0, 5), "moved") << c.typed;
  }
}

// A changed date that moves the record above the rows shown: typing the
// whole date stores it and goes on to the start time, and the rows follow
// the record so that the cursor stays on it.
TEST_F(Editing, DateThatMovesTheRecordAboveTheRowsShownKeepsTheCursorOnIt) {
  for (int i = 0; i < 17; ++i) Put(34 + i, "K" + std::to_string(i + 1), kToday, T(8, 0) + 30 * i, T(8, 0) + 30 * i + 20);
  Edit(49, kFDate, FieldAttr(st, kFDate, kFtStart), false);
  ComputeAllTotals(st, w.pf);
  Type("19Dec");
  EXPECT_EQ(GetField(st, CurrentIndex(st), kFKey1).substr(0, 3), "K16");
  EXPECT_EQ(RecDate(st, CurrentIndex(st)), kToday - 1);
  EXPECT_EQ(CurrentField(st), kFStart);
  int row = GetByte(st.sb, pos::kCursorRow);
  EXPECT_EQ(Cells(row, 1, 3), "K16") << "cursor row " << row;
  EXPECT_EQ(row - TopRow(st), CurrentIndex(st) - GetWord(st.sb, pos::kTopIndex));
}

TEST_F(Editing, StoredKeyIsShownAtOnceWithoutPlaceholders) {
  for (bool insert : {false, true}) {
    SetByte(st.sb, pos::kInsertMode, insert ? 0 : 4);
    ApplyRedraw(st, w.pf, StartRecord(st, w.pf, false));
    Type("Acme");
    JumpRight(st, w.pf);
    EXPECT_EQ(Cells(GetByte(st.sb, pos::kCursorRow), 1, 10), "Acme      ") << insert;
    EXPECT_EQ(GetField(st, st.slotCount, kFKey1), "Acme      ");
  }
}

}  // namespace

// A paste into a field is typed as if typed, each character through the
// field's rules (refused ones skipped, one refused-key message), and fills
// that field at most.
TEST_F(Editing, PasteIsTypedIntoTheFieldUpToItsLength) {
  Put(50, "A", kToday, T(9, 0), T(9, 30));
  Edit(50, kFExpense, 53, true);
  PasteIntoField(st, w.pf, "12x3.45");
  EXPECT_EQ(Cells(20, 51, 6), "123.45");
  EXPECT_EQ(Saved(), 57);

  Put(50, "", kToday, T(8, 0), T(8, 30));
  Edit(50, kFKey1, 1, false);  // overwrite
  SetByte(st.sb, pos::kSavedHelpNumber, 0);
  PasteIntoField(st, w.pf, "ABCDEFGHIJKLMN");
  EXPECT_EQ(Cells(20, 1, 19), "ABCDEFGHIJ         ");
  EXPECT_EQ(CurrentField(st), kFKey2);  // the last character moved on, as typing does
  EXPECT_EQ(Saved(), 0);
}
