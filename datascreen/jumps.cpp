// Jumping from field to field of the current record (Enter, Tab, Shift-Tab
// and the arrows past a field's end), storing the field that is left.
#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// An optional key (2 or 3) left with placeholders becomes blank.
bool ClearPlaceholders(State& st, int f) {
  if (f != kFKey2 && f != kFKey3) return false;
  int cur = CurrentIndex(st);
  std::string value = GetField(st, cur, f);
  if (value.find(static_cast<char>(kPlaceholder)) == std::string::npos) return false;
  std::string blank(value.size(), ' ');
  int first = FieldAttr(st, f, kFtStart), sep = FieldAttr(st, f, kFtSep);
  if (sep >= first && sep <= FieldAttr(st, f, kFtEnd) && sep - first < static_cast<int>(blank.size()))
    blank[static_cast<size_t>(sep - first)] = static_cast<char>(FieldAttr(st, f, kFtSepChar));
  SetField(st, cur, f, blank);
  MarkChanged(st);
  return true;
}

bool ValidField(int f) { return f >= 1 && f <= 8; }

void Jump(State& st, Platform& pf, bool right) {
  RoutineTag(st, pf, right ? "kjr" : "kjl");
  int link = right ? kFtNext : kFtPrev;
  int edge = right ? kFtStart : kFtEnd;
  // A narrative line (or a record without times) skips the time fields, so
  // the whole jump repeats; the guard bounds it on a damaged field table.
  for (int pass = 0; pass < 9; ++pass) {
    int f = CurrentField(st);
    if (ClearPlaceholders(st, f)) {
      StoreField(st, pf);
      RedrawRecords(st, pf);
    } else {
      StoreField(st, pf);
    }
    int nf = FieldAttr(st, f, link);
    if (!ValidField(nf)) nf = kFKey1;
    for (int skip = 0; skip < 8; ++skip) {
      int after = FieldAttr(st, nf, link);
      if (!ValidField(after) || FieldAttr(st, nf, edge) != FieldAttr(st, after, edge)) break;
      nf = after;
    }
    int col = FieldAttr(st, nf, edge);
    if (col == FieldAttr(st, nf, kFtSep)) col += right ? 1 : -1;
    SetByte(st.sb, pos::kCurrentField, static_cast<uint8_t>(nf));
    SetByte(st.sb, pos::kCursorCol, static_cast<uint8_t>(col));
    SetByte(st.sb, pos::kHelpNumber, static_cast<uint8_t>(nf));
    int cur = CurrentIndex(st);
    if (!(RecStart(st, cur) == RecStop(st, cur) && (nf == kFStart || nf == kFStop))) return;
  }
}

}  // namespace

void JumpRight(State& st, Platform& pf) { Jump(st, pf, true); }
void JumpLeft(State& st, Platform& pf) { Jump(st, pf, false); }

}  // namespace ks
