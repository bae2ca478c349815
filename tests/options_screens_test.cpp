// The options menu and the option screens on the headless screen: the
// record count, the layout diagram's editors, billing row 15, the hot-key
// refusal, the key picker and the colour chooser.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "app/kestrune.h"
#include "options/options.h"
#include "options_fixture_test.h"
#include "datascreen/datascreen.h"
#include "report_fixture_test.h"

using namespace ks;

namespace {

using kstest::kToday;
using kstest::T;

struct Options : ::testing::Test, optfix::OptionWorld {
  void Put(int slot, const std::string& k1, int start) {
    kstest::PutRecord(st, slot, {.key1 = k1, .date = kToday, .start = start, .stop = start + 30});
  }
  // Records in the newest n slots, named "R1" (oldest) .. "Rn".
  void Fill(int n) {
    for (int i = 0; i < n; ++i) Put(st.slotCount - n + 1 + i, "R" + std::to_string(i + 1), T(8, 0) + 60 * i);
  }
  std::string Run(const ScreenDesc& desc) {
    RowScreen run;
    run.memo = GetByte(st.sb, pos::kBillingRate);
    return RunRowScreen(st, pf, desc, run);
  }
};

// --- Operation Control ---

// The window closes while a row is being edited: the value as the screen
// shows it is what the data file keeps (a stepper row and a line row).
TEST_F(Options, ClosedWindowKeepsTheRowBeingEdited) {
  struct Case { const char* what; const ScreenDesc& (*screen)(); std::vector<std::string> keys; };
  for (const Case& c : {Case{"Time unit stepped to 4", OperationControlScreen,
                             {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyRight, kKeyRight, kKeyRight}},
                        Case{"headings typed into", DataDefinitionScreen, {"Z", "o", "r", "k"}}}) {
    w.Defaults();
    st.slotsRead = true;
    std::string headings = st.sb.h[5];
    keys = optfix::PacedKeys();
    for (const std::string& k : c.keys) keys.groups.push_back({k});
    const size_t n = c.keys.size();
    keys.onWait = [&](int waits) {
      if (static_cast<size_t>(waits) > n) HangupEnd(st, pf);
    };
    EXPECT_THROW(Run(c.screen()), kstest::ProgramEnded) << c.what;
    EXPECT_FALSE(st.storeRowEdit) << c.what;
    LoadDataFile(st, pf);
    if (c.screen == OperationControlScreen) {
      EXPECT_EQ(GetByte(st.sb, pos::kTimeUnit), 4) << c.what;
    } else {
      EXPECT_NE(st.sb.h[5], headings) << c.what;
      EXPECT_NE(st.sb.h[5].find("Zork"), std::string::npos) << c.what << ": " << st.sb.h[5];
    }
    FileCloseAll(pf.files);
    st.sw.quiet = false;
  }
}


TEST_F(Options, RecordCountMinimumCountsTheRecordsInUse) {
  struct Case { int inUse; int minimum; };
  for (Case c : {Case{0, 20}, Case{20, 20}, Case{21, 25}, Case{24, 25}, Case{25, 25}, Case{48, 50}}) {
    w.Defaults();
    // Records spread over the ring, empty five-slot groups between them: the
    // count of empty groups would allow too small a count.
    for (int i = 0; i < c.inUse; ++i) Put(1 + i * 50 / std::max(c.inUse, 1), "K", T(8, 0) + i);
    EXPECT_EQ(RecordCountMinimum(st), c.minimum) << c.inUse;
  }
  EXPECT_EQ(RecordCountByte(123), 25);
  EXPECT_EQ(RecordCountByte(203), 41);
  EXPECT_EQ(RecordCountByte(500), 100);
}

TEST_F(Options, RecordCountRowStepsByFiveAndStoresTheRoundedCount) {
  Fill(22);
  keys.Keys({kKeyHome, kKeyEsc});
  Run(OperationControlScreen());
  EXPECT_EQ(GetByte(st.sb, pos::kRecordCount5), 5);   // 25: the 22 records stay
  keys.Keys({kKeyEnd, kKeyRight, kKeyEsc});
  Run(OperationControlScreen());
  EXPECT_EQ(GetByte(st.sb, pos::kRecordCount5), 255);  // 1,275 is the top
  keys.Keys({kKeyHome, kKeyLeft, kKeyLeft, "3", kKeyEsc});  // 25 -> 253, stored as 255
  Run(OperationControlScreen());
  EXPECT_EQ(GetByte(st.sb, pos::kRecordCount5), 51);
}

TEST_F(Options, ScreenLayoutOfOperationControl) {
  DrawRowScreen(st, pf, OperationControlScreen());
  const char* expected[] = {
      "                               Operation Control",
      "",
      "       Record count:  50",
      "     Welcome screen:  Auto",
      "   Open rec on boot:  Yes",
      " Screen saver delay:  5",
      "Screen save display:  Time of Day",
      "          Time unit:  1",
      "      Minimum units:  0",
      "      Partial units:  Round",
      "     Warning sounds:  Yes",
      "     Repeating keys:  Blank",
  };
  for (int r = 1; r <= 12; ++r) EXPECT_EQ(w.Row(r), expected[r - 1]) << r;
  // Displaying wrote the first entries' codes for the unset choices.
  EXPECT_EQ(GetByte(st.sb, pos::kWarningSounds), 'y');
  EXPECT_EQ(GetByte(st.sb, pos::kPartialUnits), 'r');
}

TEST_F(Options, ScreenLayoutsOfTheOtherScreens) {
  struct Expect { const ScreenDesc& desc; std::vector<std::string> rows; };
  const Expect screens[] = {
      {DateTimeScreen(),
       {std::string(33, ' ') + "Date & Time", "",
        "  Short date format:  ddMmm", "         Clock type:  24 hour",
        "  Total time format:  Hours & minutes", "  Show interrupt by:  Blinking"}},
      {TsrControlScreen(),
       {std::string(37, ' ') + "TSR", "", "   Hold down key(s):  Lshift/Ctrl",
        "          Press key:  None", "         Phone line:  Com1", "      Boot pop down:  No",
        "    Pop up open rec:  No", "    Time out pop up:  0"}},
      {DataDefinitionScreen(),
       {std::string(31, ' ') + "Data Definition", "",
        "                        Project    Task   Code     Remarks"}},
  };
  for (const Expect& e : screens) {
    DrawRowScreen(st, pf, e.desc);
    for (size_t r = 0; r < e.rows.size(); ++r)
      EXPECT_EQ(w.Row(static_cast<int>(r) + 1), e.rows[r]) << e.desc.title << " row " << r + 1;
  }
  EXPECT_EQ(w.Row(11), "   Numbers: decimal:  Period");
  EXPECT_EQ(w.Row(12), " Numbers; delimiter:  Comma");
  EXPECT_EQ(w.Row(13), "Expense decimal pos:  Two");
  EXPECT_EQ(w.Row(14), "       Billing rate:  None");
  EXPECT_EQ(w.Row(15), "");
}

// Every setting the settings table places on an option screen is a row of
// that screen, at its screen row, with the table's label, kind and help; the
// rows run top to bottom, and the screens' own editors and hooks stay on
// their rows.
TEST(OptionScreenRows, EachScreenShowsTheSettingsTheTablePlacesOnIt) {
  const ScreenDesc* screens[] = {&OperationControlScreen(), &DateTimeScreen(), &TsrControlScreen(),
                                 &DataDefinitionScreen()};
  for (const ScreenDesc* desc : screens) {
    SCOPED_TRACE(desc->title);
    for (size_t i = 1; i < desc->rows.size(); ++i) EXPECT_LT(desc->rows[i - 1].row, desc->rows[i].row);
    int placed = 0;
    for (const SettingRow& s : SettingsTable()) {
      if (s.screen != static_cast<uint8_t>(desc->code)) continue;
      ++placed;
      SCOPED_TRACE(s.label);
      auto row = std::find_if(desc->rows.begin(), desc->rows.end(), [&](const RowDesc& r) {
        return r.at.h == s.at.h && r.at.p == s.at.p;
      });
      ASSERT_NE(row, desc->rows.end());
      EXPECT_EQ(row->row, s.screenRow);
      EXPECT_STREQ(row->label, s.label);
      EXPECT_EQ(row->help, s.help);
      const RowKind kind = s.kind == SettingKind::kList ? RowKind::kChooser
                           : s.kind == SettingKind::kNumber ? RowKind::kStepper
                                                            : RowKind::kSpecial;
      if (row->edit == nullptr) EXPECT_EQ(row->kind, kind);
      else EXPECT_EQ(row->kind, RowKind::kSpecial);
    }
    EXPECT_GT(placed, 0);
  }
  struct Hooked { const ScreenDesc& desc; SPos at; bool edit, changed; };
  const Hooked hooked[] = {
      {OperationControlScreen(), pos::kRecordCount5, true, false},
      {TsrControlScreen(), pos::kPressKey, true, false},
      {DataDefinitionScreen(), pos::kBillingRate, false, true},
      {DataDefinitionScreen(), pos::kDecimalChar, false, false},
  };
  for (const Hooked& h : hooked) {
    auto row = std::find_if(h.desc.rows.begin(), h.desc.rows.end(),
                            [&](const RowDesc& r) { return r.at.h == h.at.h && r.at.p == h.at.p; });
    ASSERT_NE(row, h.desc.rows.end()) << h.desc.title;
    EXPECT_EQ(row->edit != nullptr, h.edit) << h.desc.title << " " << row->label;
    EXPECT_EQ(row->changed != nullptr, h.changed) << h.desc.title << " " << row->label;
  }
  // The Data Definition screen's own rows keep their places around the table's.
  const auto dd = DataDefinitionScreen().rows;
  ASSERT_EQ(dd.size(), 13u);
  EXPECT_EQ(dd.front().row, 3);
  EXPECT_EQ(dd.back().row, 15);
  EXPECT_NE(dd.back().labelOf, nullptr);
}

// --- Leaving the menu with a new record count ---

TEST_F(Options, SmallerCountKeepsTheNewestRecordsAndStoresTheFile) {
  Fill(30);  // R1..R30 in slots 21..50
  SetWord(st.sb, pos::kCurrentIndex, 40);  // R20
  SetWord(st.sb, pos::kTopIndex, 35);
  SetWord(st.sb, pos::kPreviousIndex, 5);  // an empty slot that is dropped
  SetByte(st.sb, pos::kRecordCount5, 6);   // 30
  ApplyRecordCount(st, pf);
  EXPECT_EQ(st.slotCount, 30);
  EXPECT_EQ(GetField(st, 1, kFKey1), "R1        ");
  EXPECT_EQ(GetField(st, 30, kFKey1), "R30       ");
  EXPECT_EQ(GetWord(st.sb, pos::kCurrentIndex), 20);  // still on R20
  EXPECT_EQ(GetWord(st.sb, pos::kTopIndex), 15);
  EXPECT_EQ(GetWord(st.sb, pos::kPreviousIndex), 0);
  std::string file = kstest::FileBytes(DataFileName(st));
  ASSERT_EQ(file.size(), static_cast<size_t>((8 + 30) * 80));
  EXPECT_EQ(file.substr(8 * 80, 2), "R1");
  EXPECT_EQ(file.substr(37 * 80, 3), "R30");
}

// An archive that cannot take the records a smaller count would drop: the
// count stays, every record and index with it, and no file is written.
TEST_F(Options, SmallerCountWaitsWhileTheArchiveCannotTakeTheOldest) {
  Fill(30);  // R1..R30 in slots 21..50
  ASSERT_EQ(mkdir(ArchiveFileName(st).c_str(), 0700), 0);
  SetWord(st.sb, pos::kCurrentIndex, 40);
  SetByte(st.sb, pos::kRecordCount5, 5);  // 25: R1..R5 would go
  EXPECT_FALSE(ApplyRecordCount(st, pf));
  EXPECT_EQ(st.slotCount, 50);
  EXPECT_EQ(5 * GetByte(st.sb, pos::kRecordCount5), 50);
  EXPECT_EQ(GetField(st, 21, kFKey1), "R1        ");
  EXPECT_EQ(GetWord(st.sb, pos::kCurrentIndex), 40);
  EXPECT_TRUE(kstest::FileBytes(DataFileName(st)).empty());
  rmdir(ArchiveFileName(st).c_str());
}

TEST_F(Options, IndicesBeyondTheSmallerRingComeBackInside) {
  Fill(5);
  SetWord(st.sb, pos::kCurrentIndex, 50);
  SetWord(st.sb, pos::kTopIndex, 45);
  SetWord(st.sb, pos::kPreviousIndex, 49);
  SetByte(st.sb, pos::kRecordCount5, 4);  // 20
  ApplyRecordCount(st, pf);
  EXPECT_EQ(GetWord(st.sb, pos::kCurrentIndex), 20);
  EXPECT_EQ(GetWord(st.sb, pos::kTopIndex), 15);
  EXPECT_EQ(GetWord(st.sb, pos::kPreviousIndex), 19);
}

TEST_F(Options, LargerCountPutsTheCursorOnTheLastSlotAndUnchangedLeavesTheFile) {
  Fill(3);
  ApplyRecordCount(st, pf);  // unchanged: no file written
  EXPECT_TRUE(kstest::FileBytes(DataFileName(st)).empty());
  SetByte(st.sb, pos::kRecordCount5, 20);  // 100
  ApplyRecordCount(st, pf);
  EXPECT_EQ(st.slotCount, 100);
  EXPECT_EQ(GetWord(st.sb, pos::kCurrentIndex), 100);
  EXPECT_EQ(GetByte(st.sb, pos::kCursorRow), 12);
  EXPECT_EQ(GetByte(st.sb, pos::kCursorCol), 1);
  EXPECT_EQ(st.slot[100], EmptyRecord());
}

TEST_F(Options, MenuLeavesWithHelp13AndTheNewCountApplied) {
  Fill(4);
  // Operation Control, count 50 -> 20, back, leave.
  keys.Keys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter, kKeyHome, kKeyEsc, kKeyEsc});
  OptionsMenu(st, pf);
  EXPECT_EQ(st.slotCount, 20);
  EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 13);
  EXPECT_EQ(GetByte(st.sb, pos::kScreenCode), 'C');
  EXPECT_NE(GetByte(st.sb, pos::kChanged), ' ');
  EXPECT_EQ(w.Row(24).find("[F10]=Options") != std::string::npos ||
                w.Row(25).find("[F10]=Options") != std::string::npos,
            true);
}

TEST_F(Options, MenuWaitsWhileATypedDateCannotBeStored) {
  Put(50, "A", T(8, 0));
  SetCurrentIndex(st, 50);
  SetByte(st.sb, pos::kRedraw, 'r');
  SetByte(st.sb, pos::kCurrentField, kFDate);
  SetByte(st.sb, pos::kCursorCol, static_cast<uint8_t>(FieldAttr(st, kFDate, kFtStart)));
  RefreshScreen(st, pf);
  TypeChar(st, pf, "9");
  TypeChar(st, pf, "9");
  SetByte(st.sb, pos::kScreenCode, 'M');
  keys.Keys({kKeyEsc});
  OptionsMenu(st, pf);
  EXPECT_EQ(keys.groups.size(), 1u);  // the menu never read a key
  EXPECT_EQ(GetByte(st.sb, pos::kScreenCode), 'M');
  EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 12);
  EXPECT_EQ(RecDate(st, 50), kToday);
}

TEST_F(Options, MenuShowsItsHelpFirstWrapsAndRefusesOtherKeys) {
  std::vector<std::string> help;
  std::vector<int> marker;
  keys.onWait = [&](int) {
    help.push_back(HelpShown());
    int at = 0;
    for (int r = 6; r <= 11; ++r)
      if (ReadChar(pf.screen, r, 22) == 27) at = r;
    marker.push_back(at);
  };
  keys.Keys({kKeyUp, "x", kKeyDown, KeyF(1), kKeyEsc});
  OptionsMenu(st, pf);
  ASSERT_EQ(help.size(), 5u);
  EXPECT_EQ(help[0], HelpLine(14));
  EXPECT_EQ(w.Row(1).empty(), false);
  EXPECT_EQ(marker, (std::vector<int>{6, 11, 11, 6, 6}));
  EXPECT_EQ(help[2], HelpLine(57));
  EXPECT_EQ(help[3], "");          // cleared by the next key
  EXPECT_EQ(help[4], HelpLine(73));  // F1 on "Choose Colors"
}

// A copy that fails (no drive A) leaves its message on the menu until the
// next key.
TEST_F(Options, FailedCopyKeepsItsMessageOnTheMenu) {
  std::vector<std::string> help, entry;
  keys.onWait = [&](int) {
    help.push_back(HelpShown());
    entry.push_back(w.Row(7));
  };
  keys.Keys({kKeyDown, kKeyEnter, kKeyEsc});
  OptionsMenu(st, pf);
  ASSERT_EQ(help.size(), 3u);
  EXPECT_EQ(help[2], HelpLine(33));
  EXPECT_EQ(entry[2].substr(0, 19), "      Copy Kestrune");
}

// --- Data Definition: the layout diagram ---

TEST(Layout, BorderMovesFollowTheEdgeRules) {
  KeyLayout l;
  int L[5] = {0, 10, 9, 5, 26}, P[5] = {0, 0, 10, 19, 24};
  auto Reset = [&] {
    for (int k = 1; k <= 4; ++k) l.length[k] = L[k], l.sepCol[k] = P[k], l.sepChar[k] = 126;
  };
  Reset();
  EXPECT_TRUE(MoveBorderRight(l, 1));  // key 1 eleven columns, key 2 eight
  EXPECT_EQ(l.length[1], 11);
  EXPECT_EQ(l.length[2], 8);
  EXPECT_EQ(l.sepCol[2], 11);  // key 2's separator follows its first column
  Reset();
  l.length[1] = 1, l.length[2] = 18;
  EXPECT_FALSE(MoveBorderLeft(l, 1));  // key 1 keeps one column
  EXPECT_EQ(l.length[1], 1);
  Reset();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(MoveBorderLeft(l, 3)) << i;
  EXPECT_EQ(l.length[3], 0);  // key 3 shrunk to nothing
  EXPECT_FALSE(MoveBorderLeft(l, 3));
  EXPECT_FALSE(MoveBorderRight(l, 2));  // key 3 is empty: nothing to give
  EXPECT_EQ(l.length[4], 31);
  Reset();
  l.sepCol[1] = 10;  // key 1 integer: its separator comes down with the border
  EXPECT_TRUE(MoveBorderLeft(l, 1));
  EXPECT_EQ(l.sepCol[1], 10);
  Reset();
  l.length[1] = 49, l.length[2] = 1, l.length[3] = 0, l.length[4] = 0;
  EXPECT_FALSE(MoveBorderRight(l, 1));  // the border stops at column 49
  // Separators stay one column either side of their field.
  Reset();
  EXPECT_FALSE(MoveSeparator(l, 1, -1));
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(MoveSeparator(l, 1, +1));
  EXPECT_EQ(l.sepCol[1], 11);
  EXPECT_FALSE(MoveSeparator(l, 1, +1));
}

TEST_F(Options, DiagramOfTheInitialLayout) {
  DrawLayoutDiagram(st, pf);
  const std::string block(1, '\xFE');
  auto Blocks = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += block;
    return s;
  };
  EXPECT_EQ(w.Row(4), std::string(22, ' ') + "~" + Blocks(10));
  EXPECT_EQ(w.Row(5), std::string(32, ' ') + "\x12");
  EXPECT_EQ(w.Row(6), std::string(32, ' ') + "~" + Blocks(9));
  EXPECT_EQ(w.Row(10), std::string(46, ' ') + "~" + Blocks(26));
  EXPECT_EQ(w.Row(9), std::string(46, ' ') + "\x12");
}

TEST_F(Options, SeparatorEditorMakesFieldsIntegerOrSplitAndStoresItsCharacter) {
  // Row 4 (key 1): four columns right, then "-".
  keys.Keys({kKeyDown, kKeyRight, kKeyRight, kKeyRight, kKeyRight, "-", kKeyEsc});
  Run(DataDefinitionScreen());
  EXPECT_EQ(GetByte(st.sb, pos::kKey1SepCol), 4);
  EXPECT_EQ(GetByte(st.sb, pos::kKey1SepChar), '-');
  EXPECT_EQ(FieldAttr(st, kFKey1, kFtSep), 4);
  EXPECT_EQ(FieldAttr(st, kFKey1, kFtSepChar), '-');
  EXPECT_EQ(FormatKeyValue(st, kFKey1, "12-34"), " 12-34    ");
  // Key 2 to the right of its field: an integer field.
  keys.Keys({kKeyDown, kKeyDown, kKeyDown});
  for (int i = 0; i < 12; ++i) keys.Keys({kKeyRight});
  keys.Keys({kKeyEsc});
  Run(DataDefinitionScreen());
  EXPECT_EQ(GetByte(st.sb, pos::kKey2SepCol), 20);
  EXPECT_EQ(FormatKeyValue(st, kFKey2, "42"), "       42");
}

TEST_F(Options, SeparatorTypedOnTheDataScreenIsStoredAfterTheChange) {
  keys.Keys({kKeyDown, kKeyRight, kKeyRight, kKeyRight, kKeyRight, "-", kKeyEsc});
  Run(DataDefinitionScreen());
  Put(50, "", T(9, 0));
  SetWord(st.sb, pos::kCurrentIndex, 50);
  SetByte(st.sb, pos::kRedraw, 'r');
  SetByte(st.sb, pos::kCurrentField, kFKey1);
  SetByte(st.sb, pos::kCursorCol, 3);
  SetByte(st.sb, pos::kInsertMode, 0);
  RefreshScreen(st, pf);
  TypeChar(st, pf, "1");
  TypeChar(st, pf, "2");
  SeparatorKey(st, pf);
  TypeChar(st, pf, "7");
  StoreField(st, pf);
  EXPECT_EQ(GetField(st, 50, kFKey1), " 12-7     ");
}

TEST_F(Options, BillingRowAppearsWithARateAndGoesWithNone) {
  std::vector<std::string> row15;
  keys.onWait = [&](int) { row15.push_back(w.Row(15)); };
  // Up from row 3 passes the hidden row 15 to "Billing rate".
  keys.Keys({kKeyUp, kKeyRight, kKeyDown, kKeyUp, kKeyRight, kKeyDown, kKeyUp, kKeyRight,
             kKeyDown, kKeyEsc});
  Run(DataDefinitionScreen());
  ASSERT_EQ(row15.size(), 10u);
  EXPECT_EQ(row15[1], "");                                        // rate "None"
  // The row follows the rate at once, while "Billing rate" is still edited.
  EXPECT_EQ(row15[2], "   Billing constant:      0.00");
  EXPECT_EQ(row15[5], "        Billing key:  Project");
  EXPECT_EQ(row15[3], "   Billing constant: \x1a    0.00");     // after "Constant"
  EXPECT_EQ(row15[6], "        Billing key: \x1aProject");       // after "Key"
  EXPECT_EQ(row15[9], "");                                        // back to "None"
  EXPECT_EQ(GetByte(st.sb, pos::kBillingRate), 0);
}

TEST_F(Options, BillingConstantIsReadBackAsANumberAndKeyIsAKeyNumber) {
  SetByte(st.sb, pos::kBillingRate, 'c');
  SetByte(st.sb, pos::kDecimalChar, ',');
  SetByte(st.sb, pos::kThousandsDelimiter, '.');
  SetSingle(st.sb, pos::kBillingConstant, 1234.5f);
  const RowDesc& row = DataDefinitionScreen().rows.back();
  BillingRow(st, pf, row, kModeDisplay);
  EXPECT_EQ(w.Row(15).substr(22), "1.234,50");
  keys.Keys({kKeyDel, kKeyDel});
  keys.Text("7");
  keys.Keys({kKeyEnter});
  BillingRow(st, pf, row, kModeEdit);  // "7234,50"
  EXPECT_FLOAT_EQ(GetSingle(st.sb, pos::kBillingConstant), 7234.5f);
  EXPECT_EQ(w.Row(15).substr(22), "7.234,50");  // shown again as the number read
  EXPECT_EQ(GetByte(st.sb, pos::kHelpNumber), 97);
  SetByte(st.sb, pos::kBillingRate, 'k');
  SetByte(st.sb, pos::kKey2Width, 0);
  SetSingle(st.sb, pos::kBillingConstant, 3);
  keys.Keys({kKeyRight, kKeyEnter});  // Code -> Remarks
  BillingRow(st, pf, row, kModeEdit);
  EXPECT_EQ(GetSingle(st.sb, pos::kBillingConstant), 4.0f);
  EXPECT_EQ(GetByte(st.sb, pos::kHelpNumber), 96);
}

// A digit as the first key replaces the rate shown ("42" is 42, not 420);
// a rate beyond what the row shows is kept at its limit, and the limits are
// shown after the key.
TEST_F(Options, BillingConstantTypedOverTheShownRateAndKeptWithinItsLimits) {
  SetByte(st.sb, pos::kBillingRate, 'c');
  const RowDesc& row = DataDefinitionScreen().rows.back();
  keys.Text("42");
  keys.Keys({kKeyEnter});
  BillingRow(st, pf, row, kModeEdit);
  EXPECT_FLOAT_EQ(GetSingle(st.sb, pos::kBillingConstant), 42.0f);
  EXPECT_EQ(w.Row(15).substr(22), "   42.00");
  EXPECT_EQ(st.helpNote, "");
  keys.Text("1234567");
  keys.Keys({kKeyEnter});
  BillingRow(st, pf, row, kModeEdit);
  EXPECT_FLOAT_EQ(GetSingle(st.sb, pos::kBillingConstant), 99999.99f);
  EXPECT_EQ(st.helpNote, "Kept within its limits: 0.00 to 99999.99.");
  // On the screen the note shows after the key, until the next key.
  st.helpNote.clear();
  SetSingle(st.sb, pos::kBillingConstant, 0);
  std::vector<std::string> help;
  keys.onWait = [&](int) { help.push_back(HelpShown()); };
  keys.Keys({kKeyUp});  // from row 3 to row 15
  keys.Text("7777777");
  keys.Keys({kKeyUp, kKeyEsc});
  Run(DataDefinitionScreen());
  ASSERT_EQ(help.size(), 10u);
  EXPECT_EQ(help[9], "Kept within its limits: 0.00 to 99999.99.");
}

// The record count typed over the value shown, and clipped when the row is
// left, with the limits on the help area.
TEST_F(Options, RecordCountIsTypedAsANumber) {
  keys.Text("85");
  keys.Keys({kKeyEsc});
  Run(OperationControlScreen());
  EXPECT_EQ(GetByte(st.sb, pos::kRecordCount5), 17);
  std::vector<std::string> help;
  keys.onWait = [&](int) { help.push_back(HelpShown()); };
  keys.Text("3");
  keys.Keys({kKeyDown, kKeyEsc});
  Run(OperationControlScreen());
  EXPECT_EQ(GetByte(st.sb, pos::kRecordCount5), 4);
  ASSERT_EQ(help.size(), 3u);
  EXPECT_EQ(help[2].rfind("Kept within its limits: 20 to ", 0), 0u) << help[2];
}

TEST_F(Options, HeadingsLineIsEditedOverFiftyColumns) {
  keys.Keys({kKeyDel, kKeyDel});
  keys.Text("Client");
  keys.Keys({kKeyEsc});
  Run(DataDefinitionScreen());
  EXPECT_EQ(st.sb.h[pos::kHeadingsString], "ClientProject    Task   Code     Remarks");
}

// --- Date & Time ---

TEST_F(Options, ShortDateFormatRebuildsTheDateColumnAtOnce) {
  keys.Keys({kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyEsc});  // "mm-dd"
  Run(DateTimeScreen());
  EXPECT_EQ(GetByte(st.sb, pos::kShortDateFormat), '5');
  EXPECT_EQ(FieldAttr(st, kFDate, kFtSepChar), '-');
}

// --- TSR Control ---

TEST_F(Options, EscIsRefusedWithHelp70WhileNoHotKeyIsChosen) {
  SetByte(st.sb, pos::kHoldDownKeys, 0);
  SetByte(st.sb, pos::kPressKey, 0);
  std::vector<std::string> help;
  keys.onWait = [&](int) { help.push_back(HelpShown()); };
  keys.Keys({kKeyEsc, kKeyDown, kKeyLeft, kKeyEsc});  // refused; then "z" on Press key
  Run(TsrControlScreen());
  ASSERT_GE(help.size(), 2u);
  EXPECT_EQ(help[1], HelpLine(70));
  EXPECT_EQ(GetByte(st.sb, pos::kPressKey), 44);
  // Elsewhere there is no hot key to choose, so Esc leaves.
  SetByte(st.sb, pos::kPressKey, 0);
  keys.Keys({kKeyEsc});
  Run(DateTimeScreen());
  EXPECT_TRUE(keys.groups.empty());
}

TEST_F(Options, KeyPickerWrapsAndShowsAnUnknownCodeAsNone) {
  uint8_t v = 44;  // "z"
  keys.Keys({kKeyRight, kKeyEnter});
  KeyPicker(st, pf, 4, 23, v, kModeEdit);
  EXPECT_EQ(v, 0);
  keys.Keys({kKeyLeft, kKeyLeft, kKeyEnter});
  KeyPicker(st, pf, 4, 23, v, kModeEdit);
  EXPECT_EQ(v, 21);  // "y"
  v = 99;
  KeyPicker(st, pf, 4, 23, v, kModeDisplay);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(w.Row(4).substr(22), "None");
  SetByte(st.sb, pos::kHoldDownKeys, 6);
  SetByte(st.sb, pos::kPressKey, 68);
  EXPECT_EQ(HotKeyLookUpLabel(st, pf), "Lshift/Ctrl + F10");
}

// --- Colours ---

TEST(Colours, MarkerJumpsTheDiagonalAndStaysInsideTheGrid) {
  struct Case { ColourPair from; std::string key; ColourPair to; };
  const Case cases[] = {
      {{2, 1}, kKeyLeft, {0, 1}},     // over 1 on 1
      {{4, 3}, kKeyDown, {4, 5}},     // over 4 on 4
      {{3, 2}, kKeyRight, {4, 2}},    // an ordinary move
      {{0, 1}, kKeyUp, {1, 0}},       // 0 on 0 at the top edge: one to the right
      {{1, 0}, kKeyLeft, {1, 0}},     // 0 on 0 at the left edge: stays
      {{15, 7}, kKeyRight, {15, 7}},  // right edge
      {{5, 7}, kKeyDown, {5, 7}},     // bottom edge
      {{5, 0}, kKeyUp, {5, 0}},       // top edge
  };
  for (const Case& c : cases) {
    ColourPair r = MoveColourMarker(c.from, c.key);
    EXPECT_EQ(r.fg, c.to.fg) << c.from.fg << "/" << c.from.bg;
    EXPECT_EQ(r.bg, c.to.bg) << c.from.fg << "/" << c.from.bg;
  }
}

TEST_F(Options, ChooseColorsColoursTheMenuAndTheDataScreen) {
  keys.Keys({kKeyEnter});                         // "Choose Colors"
  keys.Keys({kKeyLeft, kKeyUp, "a", kKeyEnter});  // 15/1 -> 14/1 -> 14/0; "a" ignored
  keys.Keys({kKeyEsc});
  OptionsMenu(st, pf);
  EXPECT_EQ(GetByte(st.sb, pos::kColors), 14 * 8 + 0);
  EXPECT_EQ(pf.screen.cells[2][2].fg, 14);  // the data screen in the new colours
  EXPECT_EQ(pf.screen.cells[2][2].bg, 0);
}

TEST_F(Options, ColourGridShowsEveryPairButTheDiagonal) {
  keys.Keys({kKeyEnter});
  std::string row1, row2, row4;
  int fg = -1;
  keys.onWait = [&](int n) {
    if (n != 1) return;
    fg = pf.screen.cells[0][5].fg;
    row1 = w.Row(1);
    row2 = w.Row(2);
    row4 = w.Row(4);
  };
  ColourChooser(st, pf, {15, 1});
  EXPECT_EQ(row1.substr(0, 15), "     Blue Green");
  EXPECT_EQ(row2.substr(0, 15), "     BlackBlack");
  EXPECT_EQ(row4.substr(0, 10), "Black     ");
  EXPECT_EQ(fg, 1);
}

}  // namespace

// Moving a border on Data Definition resets the report bounds of the two
// key fields it moved (as F3 would for them) and of no other field, so the
// next report still selects the records; a new file keeps its marker.
TEST_F(Options, LeavingDataDefinitionResetsTheBoundsOfKeysThatMoved) {
  reportfix::PutRing(w);
  SetBytes(st.sb, SPos{pos::kLowBoundsString, 20}, "55   ");  // key 3: Code 55 only
  const std::string dateBounds = GetBytes(st.sb, SPos{pos::kLowBoundsString, 55}, 2) +
                                 GetBytes(st.sb, SPos{pos::kHighBoundsString, 55}, 2);
  keys.Keys({kKeyDown, kKeyDown, kKeyRight, kKeyEsc});  // border 1 one column right
  RunOptionScreen(st, pf, 'D');
  ASSERT_EQ(FieldAttr(st, kFKey1, kFtRecLen), 11);
  // The records' characters read with the new borders.
  EXPECT_EQ(GetBytes(st.sb, SPos{pos::kLowBoundsString, 1}, 11), "Alpha     B");
  EXPECT_EQ(GetBytes(st.sb, SPos{pos::kHighBoundsString, 1}, 11), "Beta      D");
  EXPECT_EQ(GetBytes(st.sb, SPos{pos::kLowBoundsString, 12}, 8), "all     ");
  EXPECT_EQ(GetBytes(st.sb, SPos{pos::kHighBoundsString, 12}, 8), "uild    ");
  EXPECT_EQ(GetBytes(st.sb, SPos{pos::kLowBoundsString, 20}, 5), "55   ");
  EXPECT_EQ(GetBytes(st.sb, SPos{pos::kLowBoundsString, 55}, 2) +
                GetBytes(st.sb, SPos{pos::kHighBoundsString, 55}, 2),
            dateBounds);
  std::vector<std::string> lines = reportfix::ReportLines(w);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("Beta", 0) == 0 && l.find("Phone client") != std::string::npos;
  }));
  // Leaving without a change touches nothing.
  const std::string low = st.sb.h[pos::kLowBoundsString];
  keys.Keys({kKeyEsc});
  RunOptionScreen(st, pf, 'D');
  EXPECT_EQ(st.sb.h[pos::kLowBoundsString], low);
}

TEST_F(Options, LeavingDataDefinitionKeepsTheNewFileMarkerOfTheBounds) {
  Fill(3);
  ASSERT_TRUE(RangesUnset(st));
  keys.Keys({kKeyDown, kKeyDown, kKeyRight, kKeyEsc});
  RunOptionScreen(st, pf, 'D');
  EXPECT_EQ(FieldAttr(st, kFKey1, kFtRecLen), 11);
  EXPECT_TRUE(RangesUnset(st));
}
