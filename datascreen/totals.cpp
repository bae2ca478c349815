// Total time of a record: interruption by later records, then the unit rules
// ("Time unit", "Minimum units", "Partial units"), printed in its row.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// Two days of ticks, numbered 1..4320 each; index day * 4321 + tick.
struct TickMap {
  std::array<uint8_t, 2 * (kTicksPerDay + 1)> on{};
  void Set(int day, int from, int to, uint8_t v) {
    from = std::max(from, 1);
    to = std::min(to, kTicksPerDay);
    for (int t = from; t <= to; ++t) on[static_cast<size_t>(day * (kTicksPerDay + 1) + t)] = v;
  }
  int Count() const {
    int n = 0;
    for (uint8_t v : on) n += v;
    return n;
  }
};

// The packed (date, time) pair as stored, so byte order is time order.
std::string Stamp(int date, int ticks) { return PackInt255(date) + PackInt255(ticks); }

int ApplyUnits(const State& st, int total) {
  int unit = GetByte(st.sb, pos::kTimeUnit) * 3;
  if (unit < 1) return total;  // no unit set: the rules cannot divide by it
  int minimum = GetByte(st.sb, pos::kMinimumUnits) * unit;
  switch (GetByte(st.sb, pos::kPartialUnits)) {
    case 't': total = total / unit * unit; break;
    case 'a': total = total / unit * unit + unit; break;
    default: total = HalfEven(static_cast<double>(total) / unit) * unit; break;
  }
  return std::max(total, minimum);
}

// Overprints the colon columns of the start and stop fields of an
// interrupted record with the "Show interrupt by" marker.
void InterruptMarker(State& st, Platform& pf, int row) {
  uint8_t colour = GetByte(st.sb, pos::kColors);
  uint8_t mode = GetByte(st.sb, pos::kShowInterruptBy);
  std::string mark = ":";
  if (mode == '-' || mode == ' ') mark = std::string(1, static_cast<char>(mode));
  if (mode != '-' && mode != ' ' && mode != 'n') SetColor(pf.screen, colour / 8 + 16, colour % 8);
  PrintAt(st, pf, row, Ft(st, kFStart, kFtSep), mark);
  PrintAt(st, pf, row, Ft(st, kFStop, kFtSep), mark);
  SetColorByte(pf, colour);
}

}  // namespace

int InterruptedTotal(State& st, int rec, bool& interrupted) {
  interrupted = false;
  int date = RecDate(st, rec), start = RecStart(st, rec), stop = RecStop(st, rec);
  if (start == 0 || stop == 0 || start == stop) return 0;
  bool twoDays = stop < start;
  TickMap map;
  if (twoDays) {
    map.Set(0, start, kTicksPerDay, 1);
    map.Set(1, 1, stop, 1);
  } else {
    map.Set(0, start, stop, 1);
  }
  std::string end = Stamp(twoDays ? date + 1 : date, stop);
  for (int o = rec + 1; o <= st.N; ++o) {
    int oDate = RecDate(st, o), oStart = RecStart(st, o), oStop = RecStop(st, o);
    if (oStop == oStart) continue;  // narrative lines (and empty slots) take no time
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

void ComputeTotal(State& st, Platform& pf, int row, int rec) {
  RoutineTag(st, pf, "f2sTT");
  if (rec < 1 || rec > st.N) return;
  int date = RecDate(st, rec), start = RecStart(st, rec), stop = RecStop(st, rec);
  int totalCol = Ft(st, kFTotal, kFtStart);
  if (start == 0 || stop == 0 || start == stop) {
    if (OnScreenRow(st, row)) PrintAt(st, pf, row, totalCol, "     ");
    SetRecTotal(st, rec, 0);
    return;
  }
  int endDate = stop < start ? date + 1 : date;
  int total = 0;
  bool interrupted = false;
  if (rec < st.N && Stamp(endDate, stop) > Stamp(RecDate(st, rec + 1), RecStart(st, rec + 1))) {
    RoutineTag(st, pf, "f2sTTi");
    total = InterruptedTotal(st, rec, interrupted);
    if (interrupted && OnScreenRow(st, row)) InterruptMarker(st, pf, row);
  } else {
    total = stop - start;
    if (total < 0) total += kTicksPerDay;
  }
  total = ApplyUnits(st, total);
  if (OnScreenRow(st, row) && total > 0) {
    int unit = GetByte(st.sb, pos::kTimeUnit) * 3;
    std::string text = FormatTicks(st, pf, total, GetByte(st.sb, pos::kTotalTimeFormat), unit, 5, false);
    if (text.compare(0, 2, " 0") == 0) text.replace(0, 2, "  ");
    PrintAt(st, pf, row, totalCol, text);
  }
  SetRecTotal(st, rec, total);
}

void ComputeVisibleTotals(State& st, Platform& pf) {
  int top = TopRow(st), topIndex = GetWord(st.sb, pos::kTopIndex);
  for (int r = top; r <= BottomRow(st); ++r) {
    int rec = topIndex + (r - top);
    if (rec >= 1 && rec <= st.N) ComputeTotal(st, pf, r, rec);
  }
}

void ComputeAllTotals(State& st, Platform& pf) {
  for (int rec = 1; rec <= st.N; ++rec)
    if (SlotInUse(st, rec)) ComputeTotal(st, pf, 0, rec);
}

}  // namespace ks
