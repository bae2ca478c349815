// The shared row editors: the chooser's lists and wrap, the stepper's keys
// and clipping, the line editor, and the row-screen loop they run in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/editors.h"
#include "options_fixture_test.h"

using namespace ks;

namespace {

std::vector<std::string> Labels(const std::vector<ListEntry>& l) {
  std::vector<std::string> out;
  for (const ListEntry& e : l) out.push_back(e.label);
  return out;
}

struct Editors : ::testing::Test, optfix::OptionWorld {
  std::string Value(int row) { return w.Row(row).substr(std::min<size_t>(22, w.Row(row).size())); }
};

// --- OptionChooser ---

TEST_F(Editors, ChooserWrapsBothWaysAndStoresTheCodeShown) {
  uint8_t v = '6';  // "dd-mm", the last entry of "D"
  keys.Keys({kKeyRight, kKeyEnter});
  EXPECT_EQ(OptionChooser(st, pf, 'D', 5, 23, v, kModeEdit), kKeyEnter);
  EXPECT_EQ(v, '0');
  EXPECT_EQ(Value(5), "ddMmm");
  keys.Keys({kKeyLeft, kKeyLeft, kKeyUp});
  EXPECT_EQ(OptionChooser(st, pf, 'D', 5, 23, v, kModeEdit), kKeyUp);
  EXPECT_EQ(v, '5');
  EXPECT_EQ(Value(5), "mm-dd");  // the longer label before it is blanked
}

TEST_F(Editors, ChooserShowsAnUnknownCodeAsTheFirstEntryAndRewritesIt) {
  struct Case { char list; uint8_t stored, expect; const char* label; };
  const Case cases[] = {
      {'n', 0, 'y', "Yes"},     {'u', 'x', 24, "Hours & minutes"}, {'2', 0, '9', "None"},
      {'b', 0, 0, "None"},      {'k', 6, 6, "Lshift/Ctrl"},        {'r', 1, 1, "Summary Only"},
      {'c', 12, 12, "12 hour"}, {'o', 'q', 0, "Auto"},
  };
  for (const Case& c : cases) {
    uint8_t v = c.stored;
    EXPECT_EQ(OptionChooser(st, pf, c.list, 7, 23, v, kModeDisplay), "");
    EXPECT_EQ(v, c.expect) << c.list;
    EXPECT_EQ(Value(7), c.label) << c.list;
    uint8_t again = c.stored;
    EXPECT_EQ(OptionChooser(st, pf, c.list, 7, 23, again, kModeLookUp), c.label);
  }
}

TEST_F(Editors, KeyFieldListsComeFromTheHeadingsAndSkipEmptyKeys) {
  EXPECT_EQ(Labels(OptionList(st, 'B')),
            (std::vector<std::string>{"Project", "Task", "Code", "Remarks"}));
  EXPECT_EQ(Labels(OptionList(st, 's')),
            (std::vector<std::string>{"Chronological", "Project", "Task", "Code"}));
  // Key 2 of length 0: no entry, and key 3's label moves up with the lengths.
  SetByte(st.sb, pos::kKey2Width, 0);
  BuildFieldTable(st);
  st.sb.h[pos::kHeadingsString] = "  Project  Code     Remarks";
  std::vector<ListEntry> b = OptionList(st, 'B');
  EXPECT_EQ(Labels(b), (std::vector<std::string>{"Project", "Code", "Remarks"}));
  EXPECT_EQ(b[1].code, 3);
  EXPECT_EQ(Labels(OptionList(st, 's')), (std::vector<std::string>{"Chronological", "Project", "Code"}));
}

// A key's name is the heading words that start within its columns, for
// the default heading and for one aligned with the fields alike; a word
// running over a border belongs to the key it starts in.
TEST_F(Editors, KeyFieldNamesAreTheWholeHeadingWordsStartingInTheirColumns) {
  struct Case {
    const char* headings;
    std::vector<std::string> names;  // keys 1..4
  };
  const Case cases[] = {
      {"  Project    Task   Code     Remarks", {"Project", "Task", "Code", "Remarks"}},
      {"Project   Job      Rate Remarks", {"Project", "Job", "Rate", "Remarks"}},
      {"Customer  Activities Rate Notes here", {"Customer", "Activities", "Rate", "Notes here"}},
      {"Client Name  Job    Rate Notes", {"Client Name", "Job", "Rate", "Notes"}},
      {"", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    st.sb.h[pos::kHeadingsString] = c.headings;
    std::vector<std::string> got;
    for (int k = 1; k <= 4; ++k) got.push_back(KeyFieldLabel(st, k));
    EXPECT_EQ(got, c.names) << c.headings;
    EXPECT_EQ(Labels(OptionList(st, 's'))[2], c.names[1]) << c.headings;
  }
}

TEST_F(Editors, PrinterListLooksUpTheScreenEntryAsTheReportFile) {
  uint8_t v = 81;
  EXPECT_EQ(OptionChooser(st, pf, 'p', 20, 23, v, kModeLookUp), st.baseName + ".Rpt");
  EXPECT_EQ(OptionChooser(st, pf, 'p', 20, 23, v, kModeDisplay), "");
  EXPECT_EQ(Value(20), "Screen");
  v = 71;
  EXPECT_EQ(OptionChooser(st, pf, 'p', 20, 23, v, kModeLookUp), st.baseName + ".Rpt");
  v = 99;
  EXPECT_EQ(OptionChooser(st, pf, 'p', 20, 23, v, kModeLookUp), "Lpt1");
  EXPECT_EQ(v, 51);
}

TEST_F(Editors, ChooserKeyBarNamesThePrintAndExportKeysOnTheirScreens) {
  uint8_t v = 'y';
  SetByte(st.sb, pos::kScreenCode, 'P');
  keys.Keys({kKeyEsc});
  OptionChooser(st, pf, 'n', 5, 23, v, kModeEdit);
  EXPECT_NE(w.Row(25).find("[F9]=Print"), std::string::npos) << w.Row(25);
  SetByte(st.sb, pos::kScreenCode, 'E');
  keys.Keys({kKeyEsc});
  OptionChooser(st, pf, 'n', 5, 23, v, kModeEdit);
  EXPECT_NE(w.Row(25).find("[F2]=Export"), std::string::npos) << w.Row(25);
}

// --- NumberStepper ---

TEST(Stepper, KeysStepSetBoundsTypeAndDropDigits) {
  // fresh: no key has been pressed on the row yet.
  struct Case { double start; bool fresh; std::string key; double expect; };
  const Case cases[] = {
      {50, true, kKeyRight, 55},     {50, true, kKeyLeft, 45},   {50, true, kKeyHome, 20},
      {50, true, kKeyEnd, 500},      {498, false, kKeyRight, 500},
      // A first digit starts a new number; later ones are appended, and a
      // number beyond the bounds stays as typed until the row is left.
      {50, true, "1", 1},            {50, false, "1", 501},      {0, false, "7", 7},
      {12, false, kKeyBackspace, 1}, {7, true, kKeyBackspace, 0},
  };
  for (const Case& c : cases) {
    StepperEdit e{c.start, c.fresh};
    EXPECT_TRUE(StepperKey(e, c.key, 20, 500, 5)) << c.key;
    EXPECT_EQ(e.value, c.expect) << c.key << " from " << c.start;
    EXPECT_FALSE(e.fresh);
  }
  StepperEdit e{50};
  EXPECT_FALSE(StepperKey(e, kKeyUp, 20, 500, 5));
  EXPECT_FALSE(StepperKey(e, "a", 20, 500, 5));
  EXPECT_EQ(e.value, 50);
  EXPECT_TRUE(e.fresh);  // a key that ends editing leaves the row as it was
  EXPECT_EQ(Clip(501, 20, 500), 500);
  EXPECT_EQ(Clip(0, 20, 500), 20);
}

TEST_F(Editors, StepperTakesATypedNumberAndClipsItWhenTheRowIsLeft) {
  double v = 500;
  keys.Keys({kKeyRight, "1", kKeyDown});
  EXPECT_EQ(NumberStepper(st, pf, v, 3, 23, 20, 500, 5, kModeEdit), kKeyDown);
  EXPECT_EQ(v, 500);
  EXPECT_EQ(Value(3), "500");
  EXPECT_EQ(st.helpNote, "Kept within its limits: 20 to 500.");
  st.helpNote.clear();
  // Typed over the value shown: 120 is what the row keeps.
  v = 50;
  keys.Text("120");
  keys.Keys({kKeyEnter});
  EXPECT_EQ(NumberStepper(st, pf, v, 3, 23, 20, 500, 5, kModeEdit), kKeyEnter);
  EXPECT_EQ(v, 120);
  EXPECT_EQ(st.helpNote, "");
  v = 5;
  keys.Keys({kKeyBackspace, kKeyEnter});
  EXPECT_EQ(NumberStepper(st, pf, v, 9, 23, 0, 10, 1, kModeEdit), kKeyEnter);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(Value(9), "0");
  v = 1234;
  SetByte(st.sb, pos::kThousandsDelimiter, '.');
  EXPECT_EQ(NumberStepper(st, pf, v, 9, 23, 0, 9999, 1, kModeDisplay), "");
  EXPECT_EQ(Value(9), "1.234");
}

// --- LineEditor ---

TEST(Line, InsertDeletePushOutAndTheFirstColumn) {
  LineEdit e{"abc", 0, 4};
  EXPECT_EQ(LineKey(e, "x"), LineStep::kKeep);
  EXPECT_EQ(e.text, "xabc");
  EXPECT_EQ(LineKey(e, "y"), LineStep::kKeep);  // "c" is pushed out
  EXPECT_EQ(e.text, "xyab");
  EXPECT_EQ(e.cursor, 2);
  EXPECT_EQ(LineKey(e, kKeyDel), LineStep::kKeep);
  EXPECT_EQ(e.text, "xyb ");
  EXPECT_EQ(LineKey(e, kKeyBackspace), LineStep::kKeep);
  EXPECT_EQ(e.text, "xb  ");
  EXPECT_EQ(e.cursor, 1);
  LineKey(e, kKeyLeft);
  LineKey(e, kKeyLeft);
  EXPECT_EQ(e.cursor, 0);
  EXPECT_EQ(LineKey(e, kKeyBackspace), LineStep::kInvalid);
  for (int i = 0; i < 9; ++i) LineKey(e, kKeyRight);
  EXPECT_EQ(e.cursor, 4);
  EXPECT_EQ(LineKey(e, "z"), LineStep::kKeep);  // typed past the end: pushed out at once
  EXPECT_EQ(e.text, "xb  ");
  EXPECT_EQ(LineKey(e, kKeyEnter), LineStep::kEnd);
  EXPECT_EQ(LineKey(e, "ab"), LineStep::kEnd);
  EXPECT_EQ(LineKey(e, std::string(1, '\x07')), LineStep::kEnd);
}

TEST_F(Editors, LineEditorReturnsTrimmedTextAndTakesKeysThatCameTogether) {
  std::string text = "Joe";
  keys.Keys({kKeyEnd});  // not a line key: ends at once
  EXPECT_EQ(LineEditor(st, pf, 13, 23, 43, text, kModeEdit), kKeyEnd);
  EXPECT_EQ(text, "Joe");
  keys.Text("Ann ");
  keys.Together({"B", "o", " ", kKeyEnter});  // one read: each key on its own
  EXPECT_EQ(LineEditor(st, pf, 13, 23, 43, text, kModeEdit), kKeyEnter);
  EXPECT_EQ(text, "Ann Bo Joe");
  EXPECT_EQ(Value(13), "Ann Bo Joe");
  // Backspace at the first column is refused with the invalid-key message.
  keys.Keys({kKeyBackspace, kKeyEnter});
  EXPECT_EQ(LineEditor(st, pf, 13, 23, 26, text, kModeEdit), kKeyEnter);
  EXPECT_EQ(HelpShown(), HelpLine(57));
  EXPECT_EQ(text, "Ann");  // cut to the three columns
}

// --- The row-screen loop ---

int gExtraRuns = 0;
ScreenStep ExtraLeave(State&, Platform&, RowScreen&) { return ScreenStep::kLeave; }
ScreenStep ExtraFails(State&, Platform&, RowScreen& run) {
  ++gExtraRuns;
  run.error = 61;
  return ScreenStep::kStay;
}
int gRefusals = 0;
bool RefuseOnce(State& st, Platform& pf) {
  if (gRefusals++ > 0) return true;
  SetByte(st.sb, pos::kHelpNumber, 70);
  ShowHelp(st, pf);
  return false;
}
bool HideRow4(const State& st, const RowDesc&) { return GetByte(st.sb, pos::kKey2Width) != 0; }

const RowDesc kRows[] = {
    {.row = 3, .label = "Warning sounds", .at = pos::kWarningSounds, .kind = RowKind::kChooser,
     .list = 'n', .help = 92},
    {.row = 4, .label = "Time unit", .at = pos::kTimeUnit, .kind = RowKind::kStepper, .min = 1,
     .max = 60, .step = 1, .help = 19, .shown = HideRow4},
    {.row = 5, .label = "Individual Name", .at = pos::kIndividualName, .kind = RowKind::kLine,
     .last = 43, .width = 20, .help = 55},
};
const ExtraKey kKeys[] = {{KeyF(2), ExtraLeave}, {KeyF(3), ExtraFails}};
const ScreenDesc kScreen{.code = 'E', .title = "Trial", .help = 63, .rows = kRows, .keys = kKeys};

TEST_F(Editors, ScreenDrawsEveryRowAndTheMarkerWrapsBothWays) {
  RowScreen run;
  keys.Keys({kKeyUp});  // from the first row to the last
  keys.Text("Ann");
  keys.Keys({kKeyDown, kKeyRight, kKeyEnter, kKeyRight, kKeyEsc});
  EXPECT_EQ(RunRowScreen(st, pf, kScreen, run), kKeyEsc);
  EXPECT_EQ(GetBytes(st.sb, pos::kIndividualName, 20), "Ann" + std::string(17, ' '));
  EXPECT_EQ(GetByte(st.sb, pos::kWarningSounds), 'n');
  EXPECT_EQ(GetByte(st.sb, pos::kTimeUnit), 2);
  EXPECT_EQ(run.current, 1);
  EXPECT_EQ(GetByte(st.sb, pos::kScreenCode), 'E');
}

TEST_F(Editors, ScreenLayoutMarkerAndEntryHelp) {
  RowScreen run;
  DrawRowScreen(st, pf, kScreen);
  EXPECT_EQ(w.Row(1), std::string(37, ' ') + "Trial");
  EXPECT_EQ(w.Row(3), "     Warning sounds:  Yes");
  EXPECT_EQ(w.Row(4), "          Time unit:  1");
  EXPECT_EQ(w.Row(5), "    Individual Name:");
  DrawMarker(st, pf, 4, true);
  EXPECT_EQ(ReadChar(pf.screen, 4, 22), kRowMarker);
  EXPECT_TRUE(pf.screen.cells[3][21].blink);
  DrawMarker(st, pf, 4, false);
  EXPECT_EQ(ReadChar(pf.screen, 4, 22), ' ');
  keys.Keys({kKeyEsc});
  RunRowScreen(st, pf, kScreen, run);
  EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 63);
}

TEST_F(Editors, HiddenRowIsPassedInTheDirectionOfTravel) {
  SetByte(st.sb, pos::kKey2Width, 0);
  RowScreen run;
  keys.Keys({kKeyDown, kKeyEsc});
  RunRowScreen(st, pf, kScreen, run);
  EXPECT_EQ(run.current, 2);
  RowScreen back;
  back.current = 2;
  keys.Keys({kKeyUp, kKeyEsc});
  RunRowScreen(st, pf, kScreen, back);
  EXPECT_EQ(back.current, 0);
  DrawRowScreen(st, pf, kScreen);
  EXPECT_EQ(w.Row(4), "");
  // A screen with nothing shown to edit gives up instead of circling.
  ScreenDesc bare = kScreen;
  bare.rows = std::span<const RowDesc>(&kRows[1], 1);
  RowScreen none;
  EXPECT_EQ(RunRowScreen(st, pf, bare, none), kKeyEsc);
}

TEST_F(Editors, ScreenKeysEscRefusalErrorsAndInvalidKeys) {
  RowScreen run;
  keys.Keys({KeyF(3)});
  keys.Together({kKeyEnter, "x"});  // one read: Enter moves on, "x" is refused there
  keys.Keys({KeyF(2)});
  gExtraRuns = 0;
  EXPECT_EQ(RunRowScreen(st, pf, kScreen, run), KeyF(2));
  EXPECT_EQ(gExtraRuns, 1);
  EXPECT_EQ(run.error, 0);  // shown and cleared
  EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 57);  // shown last, then cleared by F2
  EXPECT_EQ(run.current, 1);

  // Esc refused once (the hook shows its message), then allowed.
  ScreenDesc guarded = kScreen;
  guarded.keys = {};
  guarded.mayLeave = RefuseOnce;
  gRefusals = 0;
  RowScreen g;
  keys.Keys({kKeyEsc});
  EXPECT_EQ(RunRowScreen(st, pf, guarded, g), kKeyEsc);  // the second Esc: no keys left
  EXPECT_EQ(gRefusals, 2);
  EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 70);
}

TEST_F(Editors, SecondF1OnTheSameMessageOpensTheManualAndRedraws) {
  RowScreen run;
  keys.Keys({KeyF(1)});  // the row's own help, 92
  EXPECT_EQ(run.lastShown, -1);
  keys.Keys({KeyF(1)});  // the same again: the manual
  keys.Keys({kKeyEsc});  // leaves the manual
  keys.Keys({kKeyEsc});
  RunRowScreen(st, pf, kScreen, run);
  EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 0);  // the manual ran
}

}  // namespace

// Keys that come in one read (auto-repeat, typing ahead) are each handled
// on their own, on every row: three Downs move the marker three rows.
TEST_F(Editors, ScreenHandlesEveryKeyOfOneReadInOrder) {
  RowScreen run;
  keys.Together({kKeyDown, kKeyRight, kKeyRight, kKeyDown});
  keys.Keys({kKeyEsc});
  EXPECT_EQ(RunRowScreen(st, pf, kScreen, run), kKeyEsc);
  EXPECT_EQ(run.current, 2);
  EXPECT_EQ(GetByte(st.sb, pos::kTimeUnit), 3);  // the Rights stepped the row they reached
  EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 63);  // nothing refused
}

// A paste is typed into a line editor character by character, up to the
// width; what the line refuses is skipped with one refused-key message. On a
// chooser or a stepper it is refused as one key.
TEST_F(Editors, PasteIsTypedIntoLinesAndRefusedElsewhere) {
  std::string text = "Joe";
  keys.Keys({PasteKey("Ann\tLee\r\nSmith"), kKeyEnter});
  EXPECT_EQ(LineEditor(st, pf, 13, 23, 30, text, kModeEdit), kKeyEnter);
  EXPECT_EQ(text, "AnnLeeS");  // seven columns: the rest is not typed
  EXPECT_EQ(HelpShown(), HelpLine(57));

  ClearShownHelp(st, pf);
  RowScreen run;
  SetByte(st.sb, pos::kTimeUnit, 5);
  keys.Keys({PasteKey("y"), kKeyDown, PasteKey("42"), kKeyEsc});
  RunRowScreen(st, pf, kScreen, run);
  EXPECT_EQ(GetByte(st.sb, pos::kWarningSounds), 'y');
  EXPECT_EQ(GetByte(st.sb, pos::kTimeUnit), 5);
  EXPECT_EQ(run.current, 1);
  EXPECT_EQ(GetByte(st.sb, pos::kSavedHelpNumber), 57);
}

// A number's first key: a digit replaces the number shown; after a cursor
// move the text is edited where it stands.
TEST(Line, NumberEditorsReplaceOnAFirstDigitOnly) {
  struct Case { std::vector<std::string> keys; std::string expect; };
  const Case cases[] = {
      {{"4", "2"}, "42"},
      {{kKeyRight, "4"}, " 4   0.00"},
      {{kKeyDel, "7"}, "7   0.00"},
      {{"."}, ".    0.00"},
  };
  for (const Case& c : cases) {
    LineEdit e{"    0.00", 0, 8, true};
    for (const std::string& k : c.keys) LineKey(e, k);
    EXPECT_EQ(TrimRightBlanks(e.text), TrimRightBlanks(c.expect.substr(0, 8)));
  }
}
