// Starting, stopping, deleting and purging records and adding narrative
// lines: F5, F6, F7 with its safety, Shift-F7 and F8.
#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/editors.h"
#include "ui/ui.h"

namespace ks {

namespace {

// Puts each text field's separator character (when it has one inside the
// field) into the record in slot 1.
void PlaceSeparators(State& st) {
  for (int f = kFKey1; f <= kFUser; ++f) {
    int first = FieldAttr(st, f, kFtStart), last = FieldAttr(st, f, kFtEnd), sep = FieldAttr(st, f, kFtSep);
    int ch = FieldAttr(st, f, kFtSepChar);
    if (sep < first || sep > last || !SeparatorStored(ch)) continue;
    size_t p = static_cast<size_t>(FieldAttr(st, f, kFtRecPos) + (sep - first) - 1);
    if (p < st.slot[1].size()) st.slot[1][p] = static_cast<char>(ch);
  }
}

// Cursor column at the start of field f, past its separator column.
void CursorToField(State& st, int f) {
  int col = FieldAttr(st, f, kFtStart);
  if (col == FieldAttr(st, f, kFtSep)) ++col;
  SetByte(st.sb, pos::kCurrentField, static_cast<uint8_t>(f));
  SetByte(st.sb, pos::kCursorCol, static_cast<uint8_t>(col));
}

bool Running(const State& st, int rec) { return RecordStateLetter(st, rec) == val::kRecordOpen; }

// A full ring gives its oldest record to the archive for a new one. When
// the archive cannot take it, nothing is overwritten: the key is refused,
// the help area says why (a quiet run ends with status 1; the end of the
// run names the archive on standard error).
bool FullRingRefused(State& st, Platform& pf) {
  if (!SlotInUse(st, 1) || !ArchiveBlocked(st, pf)) return false;
  if (st.sw.quiet) {
    st.exitStatus = 1;
    return true;
  }
  st.helpNote = "The ring is full, and its oldest record cannot go to the archive " + st.archiveFailed +
                " (error " + std::to_string(st.archiveError) +
                "): no record was overwritten. Mend the archive, or delete or purge records first.";
  ShowHelpNote(st, pf);
  WarningBeep(st, pf);
  return true;
}

}  // namespace

Redraw StartRecord(State& st, Platform& pf, bool backdate, const std::string* keys) {
  RoutineTag(st, pf, "f5");
  int offset = backdate ? GetByte(st.sb, pos::kTimeOutPopUp) * 3 : 0;
  StoreField(st, pf);
  if (FullRingRefused(st, pf)) return Redraw::kNothing;

  ArchiveSlot(st, 1);  // a full ring gives up its oldest record
  st.slot[1] = EmptyRecord();
  std::string text(static_cast<size_t>(std::max<int>(FieldAttr(st, kFKey1, kFtRecLen), 0)),
                   static_cast<char>(kPlaceholder));
  text.resize(50, ' ');
  st.slot[1].replace(0, 50, text);
  PlaceSeparators(st);

  int today = SystemDay(pf);
  ShowClockLine(st, pf);
  int now = SystemTicks(pf) - offset;
  if (now < 0) {
    now += kTicksPerDay;
    today = PreviousDay(today);
  }
  SetRecDate(st, 1, today);
  if (offset > 0) {
    // The idle time began no earlier than the last stop the records hold
    // (one a script stored while the program was down): the backdated
    // record starts there instead of taking time from that record.
    int latest = 0;
    for (int i = 2; i <= st.slotCount; ++i) {
      int start = RecStart(st, i), stop = RecStop(st, i);
      if (RecDate(st, i) == today && stop > start) latest = std::max(latest, stop);
    }
    if (latest > now && latest <= SystemTicks(pf) && RecDate(st, 1) == SystemDay(pf)) now = latest;
  }
  for (int i = std::max(st.slotCount - 9, 1); i <= st.slotCount; ++i)
    if (RecDate(st, i) == today && RecStart(st, i) == now) ++now;
  SetRecStart(st, 1, now);
  if (keys)
    for (int k = kFKey1; k <= kFKey3; ++k) SetField(st, 1, k, keys[k]);
  InsertAt(st, st.slotCount);

  CursorToField(st, kFKey1);
  SetWord(st.sb, pos::kPreviousIndex, CurrentIndex(st));
  SetCurrentIndex(st, st.slotCount);
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  SetByte(st.sb, pos::kHelpNumber, msg::kFirstField);
  MarkChanged(st);
  return Redraw::kRefresh;
}

Redraw StopRecord(State& st, Platform& pf) {
  RoutineTag(st, pf, "f6");
  int cur = CurrentIndex(st);
  // The state is taken from the record itself, so a stop that comes before
  // any refresh (the start-up switches) cannot act on a stale letter.
  SetByte(st.sb, pos::kRecordState, static_cast<uint8_t>(RecordStateLetter(st, cur)));
  if (!Running(st, cur)) {
    ShowHelpNow(st, pf, msg::kNotRunning);
    WarningBeep(st, pf);
    return Redraw::kNothing;
  }
  StoreField(st, pf);
  int now = StopTicks(st, cur, SystemDay(pf), SystemTicks(pf));
  SetRecStop(st, cur, now);
  MarkChanged(st);
  int row = GetByte(st.sb, pos::kCursorRow);
  if (OnScreenRow(st, row))
    PrintAt(st, pf, row, FieldAttr(st, kFStop, kFtStart),
            FormatTicks(st, pf, now, GetByte(st.sb, pos::kClockType), 0, 5, false));
  for (int r = row, rec = cur; r <= BottomRow(st) && rec <= st.slotCount; ++r, ++rec)
    ComputeTotal(st, pf, r, rec);
  return Redraw::kRefresh;
}

Redraw DeleteOrArm(State& st, Platform& pf) {
  uint8_t safety = GetByte(st.sb, pos::kF7Safety);
  RoutineTag(st, pf, std::string("f7") + static_cast<char>(safety));
  int cur = CurrentIndex(st);
  if (safety != val::kSafetyArmed) {
    SetByte(st.sb, pos::kF7Safety, val::kSafetyArmed);
    FunctionKeyBar(st, pf, DataBarLetters(st, kDataBarLetters, Running(st, cur)), GetByte(st.sb, pos::kColors));
    return Redraw::kNothing;
  }
  StoreField(st, pf);
  RemoveAt(st, CurrentIndex(st));
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  SetByte(st.sb, pos::kF7Safety, val::kSafetyOn);
  MarkChanged(st);
  return Redraw::kRefresh;
}

Redraw PurgeRecords(State& st, Platform& pf) {
  RoutineTag(st, pf, "ks7");
  if (GetByte(st.sb, pos::kF7Safety) != val::kSafetyArmed) {
    ShowHelpNow(st, pf, msg::kSafetyOn);
    WarningBeep(st, pf);
    return Redraw::kNothing;
  }
  // An unstored edit belongs to a record that is about to go; dropping it
  // keeps the emptied slot empty instead of storing blanks into it.
  SetByte(st.sb, pos::kEditedField, 0);
  PurgeThrough(st, CurrentIndex(st));
  // The cursor goes to a record that is left (the newest), or to the
  // empty ring's row, where nothing can be typed.
  SetWord(st.sb, pos::kPreviousIndex, st.slotCount);
  GoToNewest(st);
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  MarkChanged(st);
  return Redraw::kRefresh;
}

Redraw NewLine(State& st, Platform& pf) {
  RoutineTag(st, pf, "f8");
  StoreField(st, pf);
  int cur = CurrentIndex(st);
  if (cur < 2) {
    // The line is built in slot 1, which here is the record itself: there is
    // no slot to put it in without losing that record.
    WarningBeep(st, pf);
    return Redraw::kNothing;
  }
  if (FullRingRefused(st, pf)) return Redraw::kNothing;
  int s = RecStart(st, cur);

  if (cur < st.slotCount && RecStart(st, cur + 1) <= s + 1) {
    for (int i = cur + 1; i <= st.slotCount; ++i) {
      int start = RecStart(st, i) + 1;
      SetRecStart(st, i, start);
      if (RecStop(st, i) != 0) SetRecStop(st, i, RecStop(st, i) + 1);
      if (i == st.slotCount || RecStart(st, i + 1) > start) break;
    }
  }

  std::string line = EmptyRecord();
  int keysEnd = FieldAttr(st, kFUser, kFtStart) - 1;
  if (keysEnd > 0) line.replace(0, static_cast<size_t>(keysEnd), st.slot[static_cast<size_t>(cur)], 0,
                                static_cast<size_t>(keysEnd));
  line.resize(kRecordLen, '\0');
  ArchiveSlot(st, 1);  // a full ring gives up its oldest record
  st.slot[1] = line;
  SetField(st, 1, kFUser, std::string(static_cast<size_t>(FieldAttr(st, kFUser, kFtRecLen)), ' '));
  SetRecDate(st, 1, RecDate(st, cur));
  SetRecStart(st, 1, s + 1);
  SetRecStop(st, 1, s + 1);
  InsertAt(st, cur);

  SetRingOrder(st.sb);
  CursorToField(st, kFUser);
  SetWord(st.sb, pos::kPreviousIndex, cur);
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  MarkChanged(st);
  return Redraw::kRefresh;
}

}  // namespace ks
