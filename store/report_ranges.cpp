// The report's range bounds as the model keeps them (header strings 3 and 4
// at each field's record place): the all-inclusive values of one field, and
// the new-file marker.
#include "store/store.h"

namespace ks {

namespace {

constexpr char kLowFill = 'z';      // a low bound above any value typed
constexpr char kHighFill = '\x0e';  // a high bound below any value typed
constexpr char kUnsetMark = '\x03'; // a new file's low bounds

std::string& Header(State& st, int h) { return st.sb.h[static_cast<size_t>(h)]; }

void PadBounds(State& st) {
  for (int h : {pos::kLowBoundsString, pos::kHighBoundsString})
    if (static_cast<int>(Header(st, h).size()) < kRecordLen) Header(st, h).resize(kRecordLen, '\0');
}

}  // namespace

void WidenRange(State& st, int slot, int field) {
  const int p = FieldAttr(st, field, kFtRecPos), n = FieldAttr(st, field, kFtRecLen);
  if (n <= 0 || !SlotTimesPossible(st, slot)) return;  // a damaged record is in no report
  PadBounds(st);
  const size_t at = static_cast<size_t>(p - 1), len = static_cast<size_t>(n);
  const std::string f = st.slot[static_cast<size_t>(slot)].substr(at, len);
  std::string& lo = Header(st, pos::kLowBoundsString);
  std::string& hi = Header(st, pos::kHighBoundsString);
  if (f.compare(lo.substr(at, len)) < 0 && f.find_first_not_of('\0') != std::string::npos)
    lo.replace(at, len, f);
  if (f.compare(hi.substr(at, len)) > 0) hi.replace(at, len, f);
}

void FillRanges(State& st, int from, int n) {
  if (n <= 0) return;
  PadBounds(st);
  SetBytes(st.sb, SPos{pos::kLowBoundsString, from}, std::string(static_cast<size_t>(n), kLowFill));
  SetBytes(st.sb, SPos{pos::kHighBoundsString, from}, std::string(static_cast<size_t>(n), kHighFill));
}

void ResetFieldRange(State& st, int field) {
  FillRanges(st, FieldAttr(st, field, kFtRecPos), FieldAttr(st, field, kFtRecLen));
  for (int i = 1; i <= st.slotCount; ++i) WidenRange(st, i, field);
  if (field == kFDate) TakeLatestDate(st);
}

void TakeLatestDate(State& st) {
  const int p = FieldAttr(st, kFDate, kFtRecPos), n = FieldAttr(st, kFDate, kFtRecLen);
  if (n <= 0) return;
  std::string latest;
  for (int i = 1; i <= st.slotCount; ++i) {
    if (!DateSet(st, i) || !SlotTimesPossible(st, i)) continue;
    const std::string d = GetField(st, i, kFDate);
    if (d > latest) latest = d;
  }
  if (!latest.empty()) SetBytes(st.sb, SPos{pos::kHighBoundsString, p}, latest);
}

bool RangesUnset(const State& st) {
  const std::string& lo = st.sb.h[pos::kLowBoundsString];
  int end = FieldAttr(st, kFUser, kFtRecPos) + FieldAttr(st, kFUser, kFtRecLen) - 1;
  if (end < 1 || static_cast<int>(lo.size()) < end) return false;
  for (int i = 0; i < end; ++i)
    if (lo[static_cast<size_t>(i)] != kUnsetMark) return false;
  return true;
}

}  // namespace ks
