// Total time of a record: interruption by later records, then the unit rules
// ("Time unit", "Minimum units", "Partial units").
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/zone_rules.h"
#include "store/option_lists.h"
#include "store/rules.h"
#include "store/store.h"

namespace ks {

namespace {

// Two days of ticks, numbered 1..4320 each; index day * 4321 + tick. Only
// the ticks between the lowest and the highest ever marked on can be on:
// clearing and counting keep to them.
struct TickMap {
  std::array<uint8_t, 2 * (kTicksPerDay + 1)> on{};
  size_t lo = on.size(), hi = 0;  // every tick on lies in [lo, hi)
  void Set(int day, int from, int to, uint8_t v) {
    from = std::max(from, 1);
    to = std::min(to, kTicksPerDay);
    if (from > to) return;
    size_t a = static_cast<size_t>(day * (kTicksPerDay + 1) + from);
    size_t b = static_cast<size_t>(day * (kTicksPerDay + 1) + to) + 1;
    if (v) {
      lo = std::min(lo, a);
      hi = std::max(hi, b);
    } else {
      a = std::max(a, lo);
      b = std::min(b, hi);
      if (a >= b) return;
    }
    std::memset(on.data() + a, v, b - a);
  }
  int Count() const {
    int n = 0;
    for (size_t t = lo; t < hi; ++t) n += on[t];
    return n;
  }
};

// The packed (date, time) pair as stored, so byte order is time order.
std::string Stamp(int date, int ticks) { return PackInt255(date) + PackInt255(ticks); }

int ApplyUnits(const State& st, int total) {
  int unit = UnitTicks(st);
  if (unit < 1) return total;  // no unit set: the rules cannot divide by it
  int minimum = GetByte(st.sb, pos::kMinimumUnits) * unit;
  switch (GetByte(st.sb, pos::kPartialUnits)) {
    case entry::kTruncate: total = total / unit * unit; break;
    case entry::kAppend: total = total / unit * unit + unit; break;
    default: total = HalfEven(static_cast<double>(total) / unit) * unit; break;
  }
  return std::max(total, minimum);
}

}  // namespace

int InterruptedTotal(const State& st, int rec, bool& interrupted) {
  interrupted = false;
  int date = RecDate(st, rec), start = RecStart(st, rec), stop = RecStop(st, rec);
  if (start == 0 || stop == 0 || start == stop || !SlotTimesPossible(st, rec)) return 0;
  bool twoDays = stop < start;
  TickMap map;
  if (twoDays) {
    map.Set(0, start, kTicksPerDay, 1);
    map.Set(1, 1, stop, 1);
  } else {
    map.Set(0, start, stop, 1);
  }
  std::string end = Stamp(twoDays ? date + 1 : date, stop);
  for (int o = rec + 1; o <= st.slotCount; ++o) {
    int oDate = RecDate(st, o), oStart = RecStart(st, o), oStop = RecStop(st, o);
    if (oStop == oStart) continue;  // narrative lines (and empty slots) take no time
    if (!SlotTimesPossible(st, o)) continue;  // nor do damaged records
    if (!(end > Stamp(oDate, oStart))) break;
    interrupted = true;
    if (oStop >= oStart) {
      map.Set(oDate == date ? 0 : 1, oStart, oStop, 0);
    } else if (oDate == date) {  // a running record counts as ending at tick 0
      map.Set(0, oStart, kTicksPerDay, 0);
      map.Set(1, 1, oStop, 0);
    } else {
      map.Set(1, oStart, stop, 0);
    }
  }
  return map.Count();
}

RecordTotal TotalOf(const State& st, int rec) {
  RecordTotal t;
  if (!SlotTimesPossible(st, rec)) {
    t.damaged = true;
    return t;
  }
  int date = RecDate(st, rec), start = RecStart(st, rec), stop = RecStop(st, rec);
  if (start == 0 || stop == 0 || start == stop) return t;
  t.timed = true;
  int endDate = stop < start ? date + 1 : date;
  int total = 0;
  if (rec < st.slotCount && Stamp(endDate, stop) > Stamp(RecDate(st, rec + 1), RecStart(st, rec + 1))) {
    t.overlapped = true;
    total = InterruptedTotal(st, rec, t.interrupted);
  } else {
    total = stop - start;
    if (total < 0) total += kTicksPerDay;
    // Across a change of the local UTC offset the real time counts.
    const long shift = ZoneShiftSeconds(1980 + date / 384, date % 384 / 32 + 1, date % 32, start * 20, stop * 20);
    total = std::max(0, total + static_cast<int>(shift / 20));
  }
  t.ticks = ApplyUnits(st, total);
  return t;
}

}  // namespace ks
