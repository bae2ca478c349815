// The records a --report or --export run takes: all of them unless the
// command line narrows the dates or the keys; the screens' stored ranges
// only when asked for with --ranges=stored.
#include "app/command_tools.h"
#include "app/kestrune.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/editors.h"

namespace ks {

namespace {

const std::string& KeyOption(const Switches& sw, int k) {
  return k == 1 ? sw.key1 : k == 2 ? sw.key2 : sw.key3;
}

std::string& Header(State& st, int h) { return st.sb.h[static_cast<size_t>(h)]; }

// Lowers the key ranges' low bounds to any key of an in-use record they
// leave out (an all-NUL key, which the all-inclusive scan skips), so that
// every record lies inside.
void TakeInEveryKey(State& st) {
  for (int k = kFKey1; k <= kFKey3; ++k) {
    const int p = FieldAttr(st, k, kFtRecPos), n = FieldAttr(st, k, kFtRecLen);
    if (n <= 0) continue;
    const size_t at = static_cast<size_t>(p - 1), len = static_cast<size_t>(n);
    std::string& lo = Header(st, pos::kLowBoundsString);
    for (int i = 1; i <= st.slotCount; ++i) {
      if (!DateSet(st, i) || !SlotTimesPossible(st, i)) continue;
      const std::string f = st.slot[static_cast<size_t>(i)].substr(at, len);
      if (f.compare(lo.substr(at, len)) < 0) lo.replace(at, len, f);
    }
  }
}

}  // namespace

KeyRangeText SplitKeyRange(const std::string& text) {
  KeyRangeText r;
  const size_t dots = text.find("..");
  if (dots == std::string::npos) {
    r.low = r.high = text;
    r.lowSet = r.highSet = !text.empty();
    return r;
  }
  r.low = text.substr(0, dots);
  r.high = text.substr(dots + 2);
  r.lowSet = !r.low.empty();
  r.highSet = !r.high.empty();
  return r;
}

bool CommandKeyRanges::Match(const State& st, int slot) const {
  for (int k = kFKey1; k <= kFKey3; ++k) {
    if (!lowSet[k] && !highSet[k]) continue;
    const std::string f = GetField(st, slot, k);
    if (lowSet[k] && f < low[k]) return false;
    if (highSet[k] && f > high[k]) return false;
  }
  return true;
}

std::string ReadCommandKeyRanges(const State& st, CommandKeyRanges& out) {
  static const char* const kOrdinal[4] = {"", "first", "second", "third"};
  for (int k = kFKey1; k <= kFKey3; ++k) {
    const std::string& text = KeyOption(st.sw, k);
    if (text.empty()) continue;
    const std::string name = "--key" + std::to_string(k) + "=" + text;
    if (FieldAttr(st, k, kFtRecLen) <= 0)
      return name + ": the data file has no " + kOrdinal[k] + " key (its width is 0)";
    const KeyRangeText r = SplitKeyRange(text);
    out.lowSet[k] = r.lowSet;
    out.highSet[k] = r.highSet;
    // The shell gives UTF-8; the records hold the code page's letters.
    if (r.lowSet) out.low[k] = FormatKeyValue(st, k, HostTextToCp437(r.low));
    if (r.highSet) out.high[k] = FormatKeyValue(st, k, HostTextToCp437(r.high));
    if (r.lowSet && r.highSet && out.low[k] > out.high[k])
      return name + ": \"" + r.low + "\" sorts after \"" + r.high + "\"";
  }
  return std::string();
}

void CommandReportRanges(State& st, Platform& pf, const CommandKeyRanges& keys) {
  if (st.sw.ranges == "stored") {
    // As the Print screen does on entry.
    if (RangesUnset(st)) AllInclusiveRanges(st, pf, kAllReportRanges);
  } else {
    AllInclusiveRanges(st, pf, kAllReportRanges);
    TakeInEveryKey(st);
  }
  for (int k = kFKey1; k <= kFKey3; ++k) {
    const int p = FieldAttr(st, k, kFtRecPos);
    if (keys.lowSet[k]) SetBytes(st.sb, SPos{pos::kLowBoundsString, p}, keys.low[k]);
    if (keys.highSet[k]) SetBytes(st.sb, SPos{pos::kHighBoundsString, p}, keys.high[k]);
  }
  const int at = FieldAttr(st, kFDate, kFtRecPos);
  int day = 0;
  if (ParseIsoDate(st.sw.from, day)) SetBytes(st.sb, SPos{pos::kLowBoundsString, at}, PackInt255(day));
  if (ParseIsoDate(st.sw.to, day)) SetBytes(st.sb, SPos{pos::kHighBoundsString, at}, PackInt255(day));
}

}  // namespace ks
