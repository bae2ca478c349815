// The shared row editors of every settings screen (the value chooser, the
// number stepper, the line editor) and the one row-screen loop that the
// option screens, the Print screen and the export screen run on.
//
// How to use it (a settings screen in a few lines):
//
//   const RowDesc kRows[] = {
//     {.row = 3, .label = "Export date begin", .kind = RowKind::kSpecial,
//      .help = msg::kDateRange, .edit = MyRangeRow, .arg = 0},
//     SettingRowDesc(5, pos::kExportDateFormat),       // all else from the settings table
//     SettingRowDesc(9, pos::kExportFileName, 79),     // a text row: its last column
//   };
//   (C++20 designated initialisers must follow the member order below.)
//   An option screen takes its setting rows from the settings table, which
//   names each row's screen and screen row:
//     constexpr SettingRowHook kHooks[] = {{.at = pos::kPressKey, .edit = PressKeyRow}};
//     constexpr auto kRows = OptionScreenRows<val::kScreenTsrControl>(kHooks);
//   const ExtraKey kKeys[] = {{KeyF(2), MyExportRun}, {KeyF(3), MyAllRanges}};
//   const ScreenDesc kScreen{.code = val::kScreenExport, .title = "Export",
//                            .help = msg::kExportScreen, .rows = kRows, .keys = kKeys};
//   RowScreen run;                       // current row, help shown last, pending error
//   std::string why = RunRowScreen(st, pf, kScreen, run);
//
// * A screen is data: its title, the current-screen code it sets, the
//   help shown on entry, its rows (in row order, top to bottom) and its extra
//   keys. Hooks (all optional) add what one screen needs beyond that.
// * A row is a RowDesc: the screen row, the label (right aligned to end in
//   column 19, ":" in column 20, value from column 23), the setting's place,
//   the editor kind and its parameters, and the help number the row makes
//   current before it is edited. Rows are drawn in display mode when the
//   screen is drawn and edited in edit mode when the marker is on them.
// * Built-in kinds store the value themselves: kChooser a one-byte code of
//   list `list` at `at`; kStepper a one-byte number in [min, max] stepping by
//   step; kLine a text edited on columns 23..last, stored blank padded to
//   width characters at `at` (width 0: the text replaces header string at.h
//   from at.p to its end, trailing blanks removed).
// * A special row (kSpecial) is plugged in by its `edit` procedure
//   (State&, Platform&, const RowDesc&, int mode) -> the key that ended
//   editing ("" in display mode). It reads `arg` for its own parameter (a
//   field number, a bound) and stores its value itself. Mode is kModeEdit or
//   kModeDisplay. The loop has already made row.help the current help number.
//   A special editor shows its key bar with EditorKeyBar, which adds "9" on
//   the Print screen and "2" on the export screen, as the
//   built-in editors do.
// * A conditional row has a `shown` rule; while it is false the row is drawn
//   blank and, when the marker reaches it, the key that brought the marker
//   there is applied again (so Up/Down/Enter pass over it).
// * Extra keys (F2, F3, F9, ...) are a table of ExtraKey {key, run}; run
//   returns a ScreenStep: kStay (nothing more), kRedraw (the whole screen is
//   drawn again), kLeave (the loop ends and returns that key). A run that
//   fails puts its error number into RowScreen::error; the loop shows it
//   with ShowErrorMessage after the key (and clears it). RowScreen::memo is
//   free for a screen's hooks (preset it before the run).
// * afterRow runs after every row edit, before the key is acted on (run.key
//   holds the editor's key; run.current the row); kRedraw draws the screen
//   again without clearing it.
// * Esc leaves unless the screen's mayLeave hook says no (the hook shows
//   its own message). F1 shows the current help message; F1 again on the
//   same number opens the manual, and the screen is drawn again afterwards.
//   Any other key (a paste on a row that takes no text too) gets InvalidKey.
//   Keys that arrive together are handled one by one, each on its own.
// * RunRowScreen clears the screen, draws it, shows desc.help, then loops;
//   it returns the key that ended the loop (Esc, or the extra key whose run
//   returned kLeave) after clearing the screen. Whatever the caller does on
//   leaving (mark the settings changed, redraw the data screen) is its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.h"
#include "store/option_lists.h"
#include "store/settings_layout.h"

namespace ks {

struct State;
struct Platform;

// Modes of every row editor.
inline constexpr int kModeEdit = 0;
inline constexpr int kModeDisplay = -1;
inline constexpr int kModeLookUp = 1;   // choosers only: the label, nothing shown

// Where every value of a row screen starts, and the marker column.
inline constexpr int kValueCol = 23;
inline constexpr int kMarkerCol = 22;
inline constexpr int kRowMarker = 26;     // character of the row marker

// The FunctionKeyBar of an editor in edit mode: letters, plus "9" on the
// Print screen and "2" on the export screen.
void EditorKeyBar(State& st, Platform& pf, std::string letters);

// ---------------------------------------------------------------------------
// OptionChooser: a value picked from a fixed list.

// Mode kModeLookUp returns the label of value's entry; kModeDisplay shows
// it at (row, col) and returns ""; kModeEdit lets Right/Left change it and
// returns the key that ended editing. In every mode value becomes the code
// of the entry last shown (an unknown code becomes the first entry's).
// changed (when given) is called with each new code as Right/Left shows it.
std::string OptionChooser(State& st, Platform& pf, char list, int row, int col, uint8_t& value,
                          int mode, const std::function<void(uint8_t)>& changed = {});

// ---------------------------------------------------------------------------
// NumberStepper: a number between bounds.

// The stepper's value while its row is edited; fresh until the first key.
struct StepperEdit {
  double value = 0;
  bool fresh = true;
};
// One key on a stepper: Right/Left step and Home/End set a bound (within
// the bounds); a digit as the first key starts a new number, later digits
// are appended; Backspace drops the last digit. Typed numbers are not
// clipped here: the key that leaves the row does that. False when the key
// is none of these (it ends editing; nothing changes).
bool StepperKey(StepperEdit& e, const std::string& key, double min, double max, double step);
double Clip(double value, double min, double max);
// The stepper's text for a value: FormatNumber with 10 integer places, no
// decimals and the settings' delimiter and decimal characters, leading
// blanks removed.
std::string StepperText(State& st, Platform& pf, double value);
// Leaves the note that a typed number was brought within min..max; the
// row screen shows it on the help area after the key (ShowHelpNote).
void NoteLimits(State& st, const std::string& min, const std::string& max);
void ShowHelpNote(State& st, Platform& pf);

// Shows value (clipped) at (row, col); in edit mode reads keys until one
// ends editing and returns it, with value clipped (and the limits shown in
// the help area when the typed number was beyond them). Display mode
// returns "".
std::string NumberStepper(State& st, Platform& pf, double& value, int row, int col, double min,
                          double max, double step, int mode);

// ---------------------------------------------------------------------------
// LineEditor: free text on one row.

struct LineEdit {
  std::string text;   // always width characters while editing
  int cursor = 0;     // 0..width (width: just past the text)
  int width = 0;
  bool replaceOnDigit = false;  // a number: a digit as the first key replaces it
};

enum class LineStep { kKeep, kEnd, kInvalid };
// One key on the line: Left/Right move, Del deletes under the cursor,
// Backspace deletes before it (kInvalid at the first column), one character
// above code 31 is inserted at the cursor (the last character is pushed
// out). Any other key is kEnd.
LineStep LineKey(LineEdit& e, const std::string& key);
// A paste typed into the line character by character, up to the width;
// false when the line refused one of them (it is skipped).
bool PasteIntoLine(LineEdit& e, const std::string& text);
// Pads or cuts text to the width and keeps the cursor inside 0..width.
void FitLine(LineEdit& e);

// Edits text on columns first..last - 1 (width last - first). Edit mode
// returns the ending key and the text with trailing blanks removed; display
// mode shows it and leaves text unchanged. A paste is typed in (a refused
// character costs one refused-key message for the whole paste). A number
// editor replaces the shown number when its first key is a digit.
std::string LineEditor(State& st, Platform& pf, int row, int first, int last, std::string& text,
                       int mode, bool number = false);

// ---------------------------------------------------------------------------
// Row screens.

enum class RowKind { kChooser, kStepper, kLine, kSpecial };
enum class ScreenStep { kStay, kRedraw, kLeave };

struct RowDesc;
struct RowScreen;
struct ScreenDesc;

using RowEditFn = std::string (*)(State& st, Platform& pf, const RowDesc& row, int mode);
using RowRuleFn = bool (*)(const State& st, const RowDesc& row);
using RowLabelFn = std::string (*)(const State& st, const RowDesc& row);
using ScreenHookFn = ScreenStep (*)(State& st, Platform& pf, RowScreen& run);
using ScreenDrawFn = void (*)(State& st, Platform& pf);
using LeaveRuleFn = bool (*)(State& st, Platform& pf);
using RowChangeFn = void (*)(State& st, Platform& pf, const RowDesc& row);

struct RowDesc {
  int row = 0;                   // screen row
  const char* label = nullptr;   // nullptr or "": no label and no ":"
  SPos at{};                     // the setting's place (built-in kinds)
  RowKind kind = RowKind::kSpecial;
  char list = 0;                 // kChooser: list code
  int min = 0, max = 0, step = 1;  // kStepper
  int last = 0;                  // kLine: last column (width last - 23)
  int width = 0;                 // kLine: stored width (0: rest of the header string)
  int help = 0;                  // made current before the row is edited
  RowEditFn edit = nullptr;      // kSpecial: the editor
  int arg = 0;                   // kSpecial: the editor's own parameters
  int arg2 = 0;                  //   (a field number, which bound, ...)
  RowRuleFn shown = nullptr;     // nullptr: always shown
  RowLabelFn labelOf = nullptr;  // a label computed from the settings (wins over label)
  RowChangeFn changed = nullptr; // kChooser: after each change, the new code already stored
};

// The row of the setting at `at` on screen row `row`: its label, kind, list
// or range and help number from the settings table (a text row is as wide
// as the setting; it ends on column last).
constexpr RowDesc SettingRowDesc(int row, SPos at, int last = 0) {
  const SettingRow& s = SettingAt(at);
  RowDesc d{.row = row, .label = s.label, .at = at, .help = s.help};
  switch (s.kind) {
    case SettingKind::kList: d.kind = RowKind::kChooser, d.list = s.list; break;
    case SettingKind::kNumber: d.kind = RowKind::kStepper, d.min = s.min, d.max = s.max, d.step = s.step; break;
    case SettingKind::kText: d.kind = RowKind::kLine, d.last = last, d.width = s.bytes; break;
    default: d.kind = RowKind::kSpecial; break;
  }
  return d;
}
// The same row edited by a procedure of its screen's own.
constexpr RowDesc SettingRowDesc(int row, SPos at, RowEditFn edit) {
  RowDesc d = SettingRowDesc(row, at);
  d.kind = RowKind::kSpecial;
  d.edit = edit;
  return d;
}
// A chooser row that tells its screen of each change.
constexpr RowDesc SettingRowDesc(int row, SPos at, RowChangeFn changed) {
  RowDesc d = SettingRowDesc(row, at);
  d.changed = changed;
  return d;
}

// What an option screen adds to the row of one of its settings: an editor
// of its own, or a hook told of each change of a chooser.
struct SettingRowHook {
  SPos at;
  RowEditFn edit = nullptr;
  RowChangeFn changed = nullptr;
};

// How many settings the settings table places on the screen with code `screen`.
constexpr std::size_t SettingRowsOn(uint8_t screen) {
  std::size_t n = 0;
  for (const SettingRow& s : SettingsTable())
    if (s.screen == screen) ++n;
  return n;
}

// The rows of option screen `Screen`: every setting the settings table places
// on it (SettingRowDesc at its screen row, with the screen's hook for it) and
// the screen's own rows (`own`, Own of them: rows that are not one setting),
// in row order. A hook for a setting the screen does not show, or two rows on
// one screen row, is a compile-time error.
template <uint8_t Screen, std::size_t Own = 0>
constexpr std::array<RowDesc, Own + SettingRowsOn(Screen)> OptionScreenRows(
    std::span<const SettingRowHook> hooks, std::span<const RowDesc> own = {}) {
  if (own.size() != Own) throw "the screen's own rows are not Own";
  std::array<RowDesc, Own + SettingRowsOn(Screen)> rows{};
  std::size_t n = 0;
  for (const RowDesc& r : own) rows[n++] = r;
  for (const SettingRow& s : SettingsTable()) {
    if (s.screen != Screen) continue;
    rows[n++] = SettingRowDesc(s.screenRow, s.at);
  }
  for (const SettingRowHook& h : hooks) {
    RowDesc* hooked = nullptr;
    for (std::size_t i = Own; i < n; ++i)
      if (rows[i].at.h == h.at.h && rows[i].at.p == h.at.p) hooked = &rows[i];
    if (hooked == nullptr) throw "a hook for a setting the screen does not show";
    if (h.edit != nullptr) hooked->kind = RowKind::kSpecial, hooked->edit = h.edit;
    if (h.changed != nullptr) hooked->changed = h.changed;
  }
  // Row order (insertion sort: the lists are short).
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t j = i; j > 0 && rows[j - 1].row > rows[j].row; --j) {
      RowDesc t = rows[j - 1];
      rows[j - 1] = rows[j];
      rows[j] = t;
    }
  for (std::size_t i = 1; i < n; ++i)
    if (rows[i - 1].row == rows[i].row) throw "two rows on one screen row";
  return rows;
}

struct ExtraKey {
  std::string key;
  ScreenHookFn run = nullptr;
};

struct ScreenDesc {
  char code = ' ';                   // current-screen code set at entry
  const char* title = "";            // centred on row 1
  int help = 0;                      // shown when the screen is entered
  std::span<const RowDesc> rows{};   // in row order
  std::span<const ExtraKey> keys{};  // the screen's own keys
  const char* tag = nullptr;         // routine tag registered at entry
  ScreenDrawFn drawExtra = nullptr;  // drawn after the rows (a diagram)
  ScreenHookFn afterRow = nullptr;   // after every row edit (before the key is acted on)
  LeaveRuleFn mayLeave = nullptr;    // Esc: false keeps the screen (the hook shows why)
  int spareRow = 0;                  // a row left blank: a 24-row terminal does without it
  // The records the screen's shown ranges leave out: a note on the help
  // area at entry and whenever the count changes (while it is not 0).
  int (*leftOut)(const State& st) = nullptr;
};

// The help-area note for records left out by a screen's ranges, "" for 0.
std::string LeftOutNote(int n);

// The run of one screen: what the loop keeps between keys. A caller may
// preset current (a row number) before the run.
struct RowScreen {
  const ScreenDesc* desc = nullptr;
  int current = 0;        // index into desc->rows
  int lastShown = -1;     // help number F1 showed last
  int error = 0;          // pending error number, shown after the key
  std::string key;        // the key the current row's editor returned (afterRow
                          // sees it as returned)
  std::string lastMove;   // the last marker movement key (passes hidden rows)
  int memo = 0;           // free for the screen's hooks (set it before the run)
};

// Draws the screen: clears it (unless told not to), the title, every shown
// row's label, ":" and value in display mode, then drawExtra. A hook that
// returns kRedraw gets the drawing without the clear.
void DrawRowScreen(State& st, Platform& pf, const ScreenDesc& desc, bool clear = true);
// Draws one row in display mode (a hidden row as blanks).
void ShowRow(State& st, Platform& pf, const RowDesc& row);
// Edits one row in edit mode (after making its help number current).
std::string EditRow(State& st, Platform& pf, const RowDesc& row);
bool RowShown(const State& st, const RowDesc& row);
// The marker on (or blanked from) a screen row, in the colour byte's colours.
void DrawMarker(State& st, Platform& pf, int row, bool on, int col = kMarkerCol,
                int marker = kRowMarker);
// Blanks rows 22 to 24 when the help area shows a message.
void ClearShownHelp(State& st, Platform& pf);
// F1 on a screen: true when the manual was opened (the caller redraws).
bool HelpKeyOnScreen(State& st, Platform& pf, int& lastShown);

// The loop (see the top of this file). Returns the key that ended it.
std::string RunRowScreen(State& st, Platform& pf, const ScreenDesc& desc, RowScreen& run);

// --- The range chooser of the Print and export screens ---
// A range bound: field f (1, 2, 3 or 6) in header string 3 (low) or 4
// (high); the date may sit elsewhere (the export's pair at 60-61): datePos
// 0 takes the field's own record position.
struct RangeBound {
  int field = 1;
  int header = 3;
  int datePos = 0;
};
// The bound's record position and length.
int BoundPos(const State& st, const RangeBound& b);
int BoundLen(const State& st, const RangeBound& b);
std::string GetBound(const State& st, const RangeBound& b);
void SetBound(State& st, const RangeBound& b, const std::string& v);
// One of Right, Left, Home, End on the bound's value v (the other bound
// read from the settings); false when the key is none of these.
bool RangeKey(const State& st, const RangeBound& b, const std::string& key, std::string& v);
// The value as the chooser shows it: text, or the date as a short date in
// the data screen's format.
std::string BoundText(const State& st, const RangeBound& b, const std::string& v);
// The chooser: mode kModeDisplay shows the bound; kModeEdit reads keys
// until one other than the four arrows and returns it (v written back).
std::string RangeChooser(State& st, Platform& pf, const RangeBound& b, int row, int col, int mode);
// F3: kAllReportRanges sets every report key and date range to the
// smallest and largest values present; kAllExportDates the export date
// range (its place in the bounds records).
inline constexpr int kAllReportRanges = 9;
inline constexpr int kAllExportDates = 2;
void AllInclusiveRanges(State& st, Platform& pf, int mode);

}  // namespace ks
