// The data screen: layout and rows, navigation, field editing and timing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/ui.h"
#include "store/basics.h"
#include "store/rules.h"

namespace ks {

struct State;
struct Platform;

// --- Layout and rows ---
void DrawFrame(State& st, Platform& pf);
// The data screen spares its second title line on a 24-row terminal.
void NameDataScreenSpareRow(Platform& pf);
// Back to the data screen from whatever was drawn over it: the frame, and
// the record list drawn anew.
void BackToDataScreen(State& st, Platform& pf);
void ShowClockLine(State& st, Platform& pf);
void RedrawRecords(State& st, Platform& pf);
void RefreshScreen(State& st, Platform& pf);
// What a data-screen key leaves to be redrawn. The handlers of the moves and
// of the timing keys return it instead of drawing; the key table applies it
// once after the handler (ApplyRedraw), as does any other caller.
enum class [[nodiscard]] Redraw {
  kNothing,  // the handler drew what changed itself (or nothing changed)
  kRefresh,  // the refresh: bar, record state, the rows when asked, warnings
};
void ApplyRedraw(State& st, Platform& pf, Redraw redraw);
Redraw KeyUp(State& st, Platform& pf);
Redraw KeyDown(State& st, Platform& pf);
Redraw KeyPgUp(State& st, Platform& pf);
Redraw KeyPgDn(State& st, Platform& pf);
Redraw KeyHome(State& st, Platform& pf);
Redraw KeyEnd(State& st, Platform& pf);

// --- Keys ---
// What a data-screen key asks of the loop above the data screen once the
// data screen has done its part (the pending edit stored, the totals
// brought up to date): another screen to run, or nothing.
enum class KeyReaction { kNone, kExport, kReport, kOptions, kPopDown };
// One key on the data screen, to its handler in the key table.
KeyReaction DataScreenKey(State& st, Platform& pf, const std::string& key);
// The cursor where the data screen keeps it (cursor row and column, and
// the shape the insert mode gives it).
void PlaceDataCursor(State& st, Platform& pf);

// --- Field editing ---
void TypeChar(State& st, Platform& pf, const std::string& key);
// A paste into the current field: each character as if typed, through the
// field's own rules (a refused one is skipped), up to the field's length;
// one refused-key message for the paste when any was refused. foreign: the
// UTF-8 of a pasted character the data file cannot hold, named instead.
void PasteIntoField(State& st, Platform& pf, const std::string& text, const std::string& foreign = "");
void MoveRight(State& st, Platform& pf);
void MoveLeft(State& st, Platform& pf);
void JumpRight(State& st, Platform& pf);
void JumpLeft(State& st, Platform& pf);
void SeparatorKey(State& st, Platform& pf);
void DeleteChar(State& st, Platform& pf);
void BackspaceKey(State& st, Platform& pf);
void ToggleInsert(State& st, Platform& pf);
void CycleKeyValue(State& st, Platform& pf, bool forwards);
void StoreField(State& st, Platform& pf);
// Called first by everything that draws over the data screen from the data
// screen (the manual, Alt-F4's shell, F4, the option, report and export
// screens): an unstored edit lives only on the screen, so it is stored now,
// while the screen still shows it, and never read back from whatever was
// drawn over it. False when the store refused what was typed (a date or a
// time that cannot be read) and shows why on the help rows: the caller then
// stays on the data screen, so the message is read and the text corrected.
bool LeaveDataScreen(State& st, Platform& pf);
// Formats a typed key value into KeyField k as the key editor does
// (right-aligned, split at the separator, or left-aligned).
// The newest record, cursor on the bottom row in key 1.
void GoToNewest(State& st);
std::string FormatKeyValue(const State& st, int field, const std::string& value);

// --- Timing ---
// With keys (KeyFields 1..3 at keys[1..3]) the new record carries them from
// the start, so the re-sort of the refresh cannot hand them to another record.
Redraw StartRecord(State& st, Platform& pf, bool backdate, const std::string* keys = nullptr);
Redraw StopRecord(State& st, Platform& pf);
Redraw DeleteOrArm(State& st, Platform& pf);
Redraw PurgeRecords(State& st, Platform& pf);
Redraw NewLine(State& st, Platform& pf);
// Brings record rec's total up to date and draws it on screen row row (0 or
// a row outside the record area: nothing is drawn).
void ComputeTotal(State& st, Platform& pf, int row, int rec);

// --- Helpers shared by the data screen's files ---
int TopRow(const State& st);                  // first and last row of the record area
int BottomRow(const State& st);
bool OnScreenRow(const State& st, int row);   // inside the record area and drawing
// Prints at row, column with the cursor hidden; nothing under "/X".
void PrintAt(State& st, Platform& pf, int row, int col, std::string_view text);
// Draws record rec on screen row row (stores its total even under "/X").
void DrawRow(State& st, Platform& pf, int row, int rec);
// Stores key or user field f from the cursor row; returns the help message
// it asks for (9 for a first-time key 1 value) or 0.
int StoreKeyField(State& st, Platform& pf, int field, bool firstTimeCheck);
int StoreExpense(State& st, Platform& pf);
int StoreDate(State& st, Platform& pf);
int StoreStart(State& st, Platform& pf);
int StoreStop(State& st, Platform& pf);
// ComputeTotal for every row of the record area, top to bottom.
void ComputeVisibleTotals(State& st, Platform& pf);
// ComputeTotal for every record in use, with the ring in date order: a
// record's total is otherwise brought up to date only when its row is drawn,
// and the report and the export read the stored totals.
void ComputeAllTotals(State& st, Platform& pf);

}  // namespace ks
