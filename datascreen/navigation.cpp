// Moving between records: Up, Down, PgUp, PgDn, Home and End. Each move
// stores the pending edit and leaves the placement to the refresh.
#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

void RememberPrevious(State& st) { SetWord(st.sb, pos::kPreviousIndex, CurrentIndex(st)); }
void SafetyOn(State& st) { SetByte(st.sb, pos::kF7Safety, val::kSafetyOn); }
void MoveCursorRow(State& st, int by) {
  SetByte(st.sb, pos::kCursorRow, static_cast<uint8_t>(GetByte(st.sb, pos::kCursorRow) + by));
}

}  // namespace

void GoToNewest(State& st) {
  SetCurrentIndex(st, st.slotCount);
  SetByte(st.sb, pos::kCurrentField, kFKey1);
  SetByte(st.sb, pos::kCursorRow, static_cast<uint8_t>(BottomRow(st)));
  SetByte(st.sb, pos::kCursorCol, static_cast<uint8_t>(FieldAttr(st, kFKey1, kFtStart)));
}

Redraw KeyDown(State& st, Platform& pf) {
  RoutineTag(st, pf, "kn");
  if (CurrentIndex(st) >= st.slotCount) {
    WarningBeep(st, pf);
    return Redraw::kNothing;
  }
  StoreField(st, pf);
  RememberPrevious(st);
  SetCurrentIndex(st, CurrentIndex(st) + 1);
  MoveCursorRow(st, 1);
  SafetyOn(st);
  return Redraw::kRefresh;
}

Redraw KeyUp(State& st, Platform& pf) {
  RoutineTag(st, pf, "ku");
  StoreField(st, pf);
  RememberPrevious(st);
  SetCurrentIndex(st, CurrentIndex(st) - 1);
  MoveCursorRow(st, -1);
  SafetyOn(st);
  return Redraw::kRefresh;
}

Redraw KeyPgDn(State& st, Platform& pf) {
  RememberPrevious(st);
  int cur = CurrentIndex(st);
  StoreField(st, pf);
  if (cur > st.slotCount - st.halfPage) {
    GoToNewest(st);
    WarningBeep(st, pf);
  } else {
    if (cur < TopRow(st)) cur = HalfEven(st.halfPage / 2.0);
    cur = cur - GetByte(st.sb, pos::kCursorRow) + st.halfPage + BottomRow(st);
    SetCurrentIndex(st, cur);
  }
  // Also when the newest record is already on screen and nothing is
  // redrawn: an armed F7 must not carry over to the record PgDn lands on.
  SafetyOn(st);
  return Redraw::kRefresh;
}

Redraw KeyPgUp(State& st, Platform& pf) {
  StoreField(st, pf);
  RememberPrevious(st);
  int cur = CurrentIndex(st) - GetByte(st.sb, pos::kCursorRow) - st.halfPage + TopRow(st);
  SetCurrentIndex(st, cur);
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  SafetyOn(st);
  return Redraw::kRefresh;
}

Redraw KeyEnd(State& st, Platform& pf) {
  StoreField(st, pf);
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  RememberPrevious(st);
  GoToNewest(st);
  SafetyOn(st);
  return Redraw::kRefresh;
}

Redraw KeyHome(State& st, Platform& pf) {
  if (st.slotCount - 16 < 1 || !SlotInUse(st, st.slotCount - 16)) return Redraw::kNothing;
  StoreField(st, pf);
  RememberPrevious(st);
  SetCurrentIndex(st, 5 * GetByte(st.sb, pos::kEmptySlots5));
  SafetyOn(st);
  return Redraw::kRefresh;
}

}  // namespace ks
