// TimeRecord field access, always through the FieldTable.
#include <algorithm>
#include <cstring>

#include "platform/calendar.h"
#include "store/store.h"

namespace ks {

int FieldAttr(const State& st, int field, int attr) {
  // One unsigned compare each takes in both ends (it runs for every cell drawn).
  if (static_cast<unsigned>(field) > 9u || static_cast<unsigned>(attr) > 8u) return 0;
  return st.ft.a[field][attr];
}

std::string EmptyRecord() { return std::string(kRecordLen, '\0'); }

static bool ValidSlot(const State& st, int slot) {
  return slot >= 0 && slot < static_cast<int>(st.slot.size());
}

std::string ConstRecordView::Field(int field) const {
  const int n = Len(field);
  if (Pos(field) < 1 || n < 1) return std::string();
  // Only the field's bytes are copied; those past a short record read as NULs.
  std::string out(Bytes(field));
  out.resize(static_cast<size_t>(n), '\0');
  return out;
}

std::string_view ConstRecordView::Padded(int field, std::string& spare) const {
  const std::string_view in = Bytes(field);
  if (in.size() == static_cast<size_t>(std::max(Len(field), 0)) || Pos(field) < 1) return in;
  spare = Field(field);
  return spare;
}

int ConstRecordView::Pair(int field) const {
  const int p = Pos(field), n = Len(field);
  // A field of fewer than two bytes unpacks as 0, as its Field would.
  if (p < 1 || n < 2) return 0;
  const size_t at = static_cast<size_t>(p - 1);
  const char two[2] = {at < bytes_.size() ? bytes_[at] : '\0', at + 1 < bytes_.size() ? bytes_[at + 1] : '\0'};
  return UnpackInt255(std::string_view(two, 2));
}

void RecordView::SetField(int field, std::string_view value) {
  const int p = Pos(field), n = Len(field);
  if (p < 1 || n < 1) return;
  if (static_cast<int>(own_.size()) < p - 1 + n) own_.resize(static_cast<size_t>(p - 1 + n), '\0');
  std::string v(value.substr(0, static_cast<size_t>(n)));
  v.resize(static_cast<size_t>(n), '\0');
  own_.replace(static_cast<size_t>(p - 1), static_cast<size_t>(n), v);
}

std::string GetField(const State& st, int slot, int field) {
  if (!ValidSlot(st, slot)) return std::string();
  return ConstRecordView(st.ft, st.slot[static_cast<size_t>(slot)]).Field(field);
}

void SetField(State& st, int slot, int field, std::string_view value) {
  if (!ValidSlot(st, slot)) return;
  RecordView(st.ft, st.slot[static_cast<size_t>(slot)]).SetField(field, value);
}

// The pairs are read in place: they run for every slot on every sort, redraw
// and start-up.
static int SlotPair(const State& st, int slot, int field) {
  if (!ValidSlot(st, slot)) return 0;
  return ConstRecordView(st.ft, st.slot[static_cast<size_t>(slot)]).Pair(field);
}

int RecDate(const State& st, int slot) { return SlotPair(st, slot, kFDate); }
int RecStart(const State& st, int slot) { return SlotPair(st, slot, kFStart); }
int RecStop(const State& st, int slot) { return SlotPair(st, slot, kFStop); }
int RecTotal(const State& st, int slot) { return SlotPair(st, slot, kFTotal); }
float RecExpense(const State& st, int slot) { return UnpackSingle(GetField(st, slot, kFExpense)); }
void SetRecDate(State& st, int slot, int v) { SetField(st, slot, kFDate, PackInt255(v)); }
void SetRecStart(State& st, int slot, int v) { SetField(st, slot, kFStart, PackInt255(v)); }
void SetRecStop(State& st, int slot, int v) { SetField(st, slot, kFStop, PackInt255(v)); }
void SetRecTotal(State& st, int slot, int v) { SetField(st, slot, kFTotal, PackInt255(v)); }
void SetRecExpense(State& st, int slot, float v) { SetField(st, slot, kFExpense, PackSingle(v)); }

// Both read the slot's bytes in place: they run for every slot on every
// sort and redraw.
bool SlotInUse(const State& st, int slot) {
  return ValidSlot(st, slot) && RecordInUse(st.slot[static_cast<size_t>(slot)]);
}

// The date field compares above two NULs: any field longer than two bytes
// does, a shorter one when a byte of it is not NUL (bytes past a short
// record read as NULs).
bool DateSet(const State& st, int slot) {
  int p = FieldAttr(st, kFDate, kFtRecPos), n = FieldAttr(st, kFDate, kFtRecLen);
  if (!ValidSlot(st, slot) || p < 1 || n < 1) return false;
  if (n > 2) return true;
  const std::string& s = st.slot[static_cast<size_t>(slot)];
  for (size_t i = static_cast<size_t>(p - 1); i < s.size() && i < static_cast<size_t>(p - 1 + n); ++i)
    if (s[i] != '\0') return true;
  return false;
}

bool SlotTimesPossible(const State& st, int slot) {
  if (!ValidSlot(st, slot)) return true;
  const ConstRecordView rec(st.ft, st.slot[static_cast<size_t>(slot)]);
  RecordTimes t;
  return TimesPossible(rec.Bytes(kFDate), rec.Bytes(kFStart), rec.Bytes(kFStop), t);
}

}  // namespace ks
