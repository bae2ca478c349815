// The total-time cell of a record row: the total brought up to date from
// the store's rules, then drawn with the interruption marker.
#include <string>

#include "datascreen/datascreen.h"
#include "platform/platform.h"
#include "store/option_lists.h"
#include "store/rules.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// Overprints the colon columns of the start and stop fields of an
// interrupted record with the "Show interrupt by" marker.
void InterruptMarker(State& st, Platform& pf, int row) {
  uint8_t colour = GetByte(st.sb, pos::kColors);
  uint8_t mode = GetByte(st.sb, pos::kShowInterruptBy);
  std::string mark = ":";
  const bool drawn = mode == entry::kInterruptDash || mode == entry::kInterruptBlank;
  if (drawn) mark = std::string(1, static_cast<char>(mode));
  if (!drawn && mode != entry::kInterruptNone) SetColor(pf.screen, colour / 8 + 16, colour % 8);
  PrintAt(st, pf, row, FieldAttr(st, kFStart, kFtSep), mark);
  PrintAt(st, pf, row, FieldAttr(st, kFStop, kFtSep), mark);
  SetColorByte(pf, colour);
}

// Draws a total on screen row row (nothing outside the record area).
void DrawTotal(State& st, Platform& pf, int row, const RecordTotal& t) {
  if (!OnScreenRow(st, row)) return;
  int totalCol = FieldAttr(st, kFTotal, kFtStart);
  if (!t.timed) {
    PrintAt(st, pf, row, totalCol, "     ");
    return;
  }
  if (t.interrupted) InterruptMarker(st, pf, row);
  if (t.ticks <= 0) return;
  int unit = UnitTicks(st);
  std::string text = FormatTicks(st, pf, t.ticks, GetByte(st.sb, pos::kTotalTimeFormat), unit, 5, false);
  if (text.compare(0, 2, " 0") == 0) text.replace(0, 2, "  ");
  PrintAt(st, pf, row, totalCol, text);
}

}  // namespace

void ComputeTotal(State& st, Platform& pf, int row, int rec) {
  RoutineTag(st, pf, "f2sTT");
  if (rec < 1 || rec > st.slotCount) return;
  const RecordTotal t = TotalOf(st, rec);
  if (t.overlapped) RoutineTag(st, pf, "f2sTTi");
  DrawTotal(st, pf, row, t);
  if (!t.damaged) SetRecTotal(st, rec, t.ticks);
}

void ComputeVisibleTotals(State& st, Platform& pf) {
  int top = TopRow(st), topIndex = GetWord(st.sb, pos::kTopIndex);
  for (int r = top; r <= BottomRow(st); ++r) {
    int rec = topIndex + (r - top);
    if (rec >= 1 && rec <= st.slotCount) ComputeTotal(st, pf, r, rec);
  }
}

void ComputeAllTotals(State& st, Platform& pf) {
  for (int rec = 1; rec <= st.slotCount; ++rec)
    if (SlotInUse(st, rec)) ComputeTotal(st, pf, 0, rec);
}

}  // namespace ks
