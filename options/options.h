// The options menu and the option screens: Operation Control, Date & Time,
// Data Definition with its layout diagram, TSR Control, and the colour
// chooser.
#pragma once

#include <cstdint>
#include <string>

#include "ui/editors.h"

namespace ks {

struct State;
struct Platform;

// F10 on the data screen: runs the menu until Esc, then applies a changed
// "Record count" and redraws the data screen with help 13.
void OptionsMenu(State& st, Platform& pf);
// Applies the stored "Record count" to the ring (a smaller count stores the
// file, keeping the newest records) and brings the screen's indices back
// inside the ring.
// False when a smaller count is not applied: it would drop records the
// archive cannot take (the count stays as it was).
bool ApplyRecordCount(State& st, Platform& pf);

// The option screens as data, and their run from the menu.
const ScreenDesc& OperationControlScreen();
const ScreenDesc& DateTimeScreen();
const ScreenDesc& DataDefinitionScreen();
// On entering the Data Definition screen: the billing value kept for the
// rate kind that is set.
void KeepBillingValue(State& st);
const ScreenDesc& TsrControlScreen();
// Runs the option screen with code 'C', 'A', 'D' or 'T'.
void RunOptionScreen(State& st, Platform& pf, char code);
// Esc on the TSR Control screen: false (and help 70) while neither a
// hold-down key nor a press key is chosen.
bool HotKeyChosen(State& st, Platform& pf);

// --- Operation Control ---
// The smallest "Record count": the larger of 20 and the records in use
// rounded up to a multiple of 5.
int RecordCountMinimum(const State& st);
// The stored form of a count: count / 5, rounded to a whole number.
uint8_t RecordCountByte(double count);

// --- Data Definition: the key-field layout of the text area ---
struct KeyLayout {
  int length[5] = {};    // lengths of fields 1..4
  int sepCol[5] = {};    // separator columns
  int sepChar[5] = {};   // separator characters (126 none)
  int FirstCol(int k) const;  // first column of field k (k = 1..5; FirstCol(5) is 51)
  int LastCol(int k) const;   // last column (LastCol(0) is 0)
};
KeyLayout ReadLayout(const State& st);
void WriteLayout(State& st, const KeyLayout& l);
// Border k (1..3) between field k and k + 1 moved one column; false (and no
// change) when the move would break the layout.
bool MoveBorderLeft(KeyLayout& l, int k);
bool MoveBorderRight(KeyLayout& l, int k);
// Separator of field k (1..4) moved one column; false at the limits.
bool MoveSeparator(KeyLayout& l, int k, int by);
// Keeps every separator between S - 1 and E + 1.
void KeepSeparators(KeyLayout& l);
// Draws the diagram on rows 4 to 10 (and its key bar).
void DrawLayoutDiagram(State& st, Platform& pf);
// The special rows of the screen.
std::string SeparatorRow(State& st, Platform& pf, const RowDesc& row, int mode);
std::string BorderRow(State& st, Platform& pf, const RowDesc& row, int mode);
std::string BillingRow(State& st, Platform& pf, const RowDesc& row, int mode);

// --- TSR Control ---
struct KeyChoice {
  const char* label;
  uint8_t code;   // scan code
};
// The key picker's 37 entries, "None" first.
extern const KeyChoice kKeyChoices[37];
int FindKeyChoice(uint8_t code);  // from the last entry down; 0 ("None") when none
// Modes as the chooser's; value is the scan-code byte.
std::string KeyPicker(State& st, Platform& pf, int row, int col, uint8_t& value, int mode);
// The hot key as the "Already installed" message names it: the hold-down
// label, " + " and the press-key label.
std::string HotKeyLookUpLabel(State& st, Platform& pf);

// --- Colours ---
struct ColourPair {
  int fg;
  int bg;
};
// Five-character names of colours 0..15.
extern const char* const kColourNames[16];
// One marker key on the grid (Up/Down background, Left/Right foreground),
// kept inside the grid and off the diagonal as the chooser moves it.
ColourPair MoveColourMarker(ColourPair c, const std::string& key);
// The chooser: returns the colours under the marker when a control key
// (Enter, Esc, ...) is pressed.
ColourPair ColourChooser(State& st, Platform& pf, ColourPair start);

}  // namespace ks
