// The check that runs after nearly every key on the data screen: record
// state, function-key bar, redraw decision and the two warnings.
#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// A record the cursor has left still lacks key 1, its date or its start.
bool LeftIncomplete(const State& st, int prev) {
  if (prev < 1 || prev > st.slotCount || !SlotInUse(st, prev)) return false;
  return GetField(st, prev, kFKey1).find(static_cast<char>(kPlaceholder)) != std::string::npos ||
         RecDate(st, prev) == 0 || RecStart(st, prev) == 0;
}

}  // namespace

void ApplyRedraw(State& st, Platform& pf, Redraw redraw) {
  if (redraw == Redraw::kRefresh) RefreshScreen(st, pf);
}

void RefreshScreen(State& st, Platform& pf) {
  RoutineTag(st, pf, "nrc");
  NameDataScreenSpareRow(pf);
  int top = TopRow(st), bottom = BottomRow(st);
  int topIndex = GetWord(st.sb, pos::kTopIndex);
  int bottomIndex = topIndex + bottom - top;

  if (GetByte(st.sb, pos::kChanged) > val::kChangedStore) SetByte(st.sb, pos::kChanged, val::kChangedStore);
  SetCurrentIndex(st, CurrentIndex(st));
  int cur = CurrentIndex(st);

  // Time fields of a record without times of its own cannot hold the cursor.
  for (int guard = 0; guard < 9 && RecStart(st, cur) == RecStop(st, cur); ++guard) {
    int f = CurrentField(st);
    if (f != kFStart && f != kFStop) break;
    JumpLeft(st, pf);
  }

  char state = RecordStateLetter(st, cur);
  SetByte(st.sb, pos::kRecordState, static_cast<uint8_t>(state));
  int cursorRow = GetByte(st.sb, pos::kCursorRow);
  bool redraw = GetByte(st.sb, pos::kRedraw) == val::kRedrawAll || cursorRow < top || cursorRow > bottom ||
                cur < topIndex || cur > bottomIndex;
  // A full redraw puts the safety back; the bar shows the safety as it
  // will stand.
  if (redraw) SetByte(st.sb, pos::kF7Safety, val::kSafetyOn);
  FunctionKeyBar(st, pf, DataBarLetters(st, kDataBarLetters, state == val::kRecordOpen),
                 GetByte(st.sb, pos::kColors));

  if (redraw) {
    RedrawRecords(st, pf);
  } else {
    int f = CurrentField(st);
    if (f <= kFKey3 && cur > 1 && GetField(st, cur, f) == GetField(st, cur - 1, f))
      PrintAt(st, pf, cursorRow, FieldAttr(st, f, kFtStart), GetField(st, cur, f));
  }

  if (OldestSlotInUse(st)) ShowHelpNow(st, pf, msg::kOldestSlotGoes);

  int prev = GetWord(st.sb, pos::kPreviousIndex);
  if (prev != 0 && prev != cur && LeftIncomplete(st, prev)) {
    ShowHelpNow(st, pf, msg::kRecordIncomplete);
    WarningBeep(st, pf);
  }
  RoutineTag(st, pf, "NRC");
}

}  // namespace ks
