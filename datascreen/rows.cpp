// The record area: drawing one record row and the full, centred redraw.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/option_lists.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// Whether key k of record rec is printed on a row that is neither the top
// row nor the cursor row, and what stands in for it when it is not.
std::string KeyCell(const State& st, int rec, int k) {
  std::string value = GetField(st, rec, k);
  uint8_t mode = GetByte(st.sb, pos::kRepeatingKeys);
  if (mode == entry::kRepeatShown) return value;
  if (value != GetField(st, rec - 1, k)) return value;
  // A key not yet typed (its fill) is always shown; a key with letters
  // repeats as any other.
  if (value.find(static_cast<char>(kUntypedFill)) != std::string::npos) return value;
  return std::string(value.size(), mode == entry::kRepeatDots ? static_cast<char>(kDittoDot) : ' ');
}

}  // namespace

void DrawRow(State& st, Platform& pf, int row, int rec) {
  if (rec < 1 || rec > st.slotCount) return;
  bool top = row == TopRow(st);
  bool cursorRow = row == GetByte(st.sb, pos::kCursorRow);
  for (int k = kFKey1; k <= kFKey3; ++k) {
    int col = FieldAttr(st, k, kFtStart);
    if (FieldAttr(st, k, kFtRecLen) < 1) continue;
    PrintAt(st, pf, row, col, (top || cursorRow) ? GetField(st, rec, k) : KeyCell(st, rec, k));
  }
  PrintAt(st, pf, row, FieldAttr(st, kFUser, kFtStart), GetField(st, rec, kFUser));
  PrintAt(st, pf, row, FieldAttr(st, kFExpense, kFtStart), ExpenseText(st, pf, RecExpense(st, rec)));

  int date = RecDate(st, rec);
  if (date > 0 && (top || GetField(st, rec, kFDate) != GetField(st, rec - 1, kFDate)))
    PrintAt(st, pf, row, FieldAttr(st, kFDate, kFtStart),
            FormatDate(date, GetByte(st.sb, pos::kShortDateFormat), false));

  int start = RecStart(st, rec), stop = RecStop(st, rec);
  if (start == 0) return;
  if (stop == start) {  // a narrative line has no time of its own
    SetRecTotal(st, rec, 0);
    return;
  }
  uint8_t clock = GetByte(st.sb, pos::kClockType);
  PrintAt(st, pf, row, FieldAttr(st, kFStart, kFtStart), FormatTicks(st, pf, start, clock, 0, 5, false));
  if (stop != 0)
    PrintAt(st, pf, row, FieldAttr(st, kFStop, kFtStart), FormatTicks(st, pf, stop, clock, 0, 5, false));
  ComputeTotal(st, pf, row, rec);
}

void RedrawRecords(State& st, Platform& pf) {
  RoutineTag(st, pf, "fs");
  StoreField(st, pf);
  int top = TopRow(st), bottom = BottomRow(st), span = bottom - top;
  int c = CurrentIndex(st);
  int b = std::min(HalfEven(c + span / 2.0), st.slotCount);
  int t = b - span;
  if (t <= 0) {
    t = 1;
    b = span + 1;
  }
  SetCurrentIndex(st, c);
  SetWord(st.sb, pos::kTopIndex, t);
  SetByte(st.sb, pos::kCursorRow, static_cast<uint8_t>(c + top - t));

  SetRingOrder(st.sb);  // the ring order, with its quick pass
  SortRing(st, pf);

  if (!st.sw.quiet) {
    SetColorByte(pf, GetByte(st.sb, pos::kColors));
    PrintAt(st, pf, top, 1, std::string(static_cast<size_t>((span + 1) * kCols), ' '));
  }
  for (int r = top; r <= bottom; ++r) DrawRow(st, pf, r, t + (r - top));
  SetByte(st.sb, pos::kRedraw, val::kRedrawNone);
}

}  // namespace ks
