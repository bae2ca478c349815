// Storing the numeric fields from the screen: expense, date (typed without a
// year), start and stop times (with the 12-hour reading rules).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

constexpr int kSevenOClock = 1260;

std::string ScreenText(const State& st, const Platform& pf, int from, int to) {
  int row = GetByte(st.sb, pos::kCursorRow);
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(ReadChar(pf.screen, row, c));
  return s;
}

// The value of the digits of a text; every other character is ignored.
double DigitValue(const std::string& s) {
  double v = 0;
  for (char c : s)
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  return v;
}

// The five screen characters of a time field, read as a time of day: -1
// for a time that cannot be read, -2 for a blanked field (0 also unsets).
int TypedTime(const State& st, const Platform& pf, int field, int stored, bool& same) {
  int first = FieldAttr(st, field, kFtStart);
  std::string typed = ScreenText(st, pf, first, first + 4);
  std::string shown = FormatTicks(st.sb, stored, GetByte(st.sb, pos::kClockType), 0, 5, false);
  same = typed == shown.substr(0, 5);
  int t = ParseTime(typed + ":00");
  char sep = static_cast<char>(FieldAttr(st, field, kFtSepChar));
  bool blank = typed.find_first_not_of(std::string(" ") + sep) == std::string::npos;
  return t < 0 && blank ? -2 : t;
}

// A time that cannot be read is refused: the record keeps its time, the
// field shows it again, and the field's own help says how to type one.
int RefuseTime(State& st, Platform& pf, int field, int stored) {
  WarningBeep(st, pf);
  int row = GetByte(st.sb, pos::kCursorRow);
  if (OnScreenRow(st, row)) {
    std::string shown = stored == 0 ? std::string(5, ' ')
                                    : FormatTicks(st, pf, stored, GetByte(st.sb, pos::kClockType), 0, 5, false);
    SetColorByte(pf, GetByte(st.sb, pos::kColors));
    PrintAt(st, pf, row, FieldAttr(st, field, kFtStart), shown);
  }
  return field;  // help messages 7 and 8 explain the start and the stop
}

std::string Stamp(const State& st, int rec) {
  return PackInt255(RecDate(st, rec)) + PackInt255(RecStart(st, rec));
}

// Re-sorts the ring after a store moved the current record out of order;
// the cursor goes with the edited record to its new place.
void RedrawInOrder(State& st, Platform& pf) {
  int cur = CurrentIndex(st);
  std::string edited = st.slot[static_cast<size_t>(cur)];
  SetRingOrder(st.sb);
  SortRing(st, pf);
  int found = 0;
  for (int i = 1; i <= st.slotCount; ++i)
    if (st.slot[static_cast<size_t>(i)] == edited && (found == 0 || std::abs(i - cur) < std::abs(found - cur)))
      found = i;
  if (found != 0 && found != cur) {
    if (GetWord(st.sb, pos::kPreviousIndex) == cur) SetWord(st.sb, pos::kPreviousIndex, found);
    SetCurrentIndex(st, found);
  }
  SetByte(st.sb, pos::kRedraw, val::kRedrawAll);
  RefreshScreen(st, pf);
}

bool TwelveHour(const State& st) { return GetByte(st.sb, pos::kClockType) == 12; }

}  // namespace

int StoreExpense(State& st, Platform& pf) {
  RoutineTag(st, pf, "s2f$");
  int first = FieldAttr(st, kFExpense, kFtStart), last = FieldAttr(st, kFExpense, kFtEnd);
  int sep = FieldAttr(st, kFExpense, kFtSep);
  double value = DigitValue(ScreenText(st, pf, first, std::min(sep - 1, last)));
  // The decimals are read by column, as they stand after the decimal
  // character: a blank column counts as 0, so "4 " is .40, not .04.
  double scale = 0.1;
  for (int c = std::max(sep + 1, first); c <= last; ++c, scale /= 10) {
    int ch = ReadChar(pf.screen, GetByte(st.sb, pos::kCursorRow), c);
    if (ch >= '0' && ch <= '9') value += (ch - '0') * scale;
  }
  SetRecExpense(st, CurrentIndex(st), static_cast<float>(value));
  return 0;
}

int StoreDate(State& st, Platform& pf) {
  RoutineTag(st, pf, "s2fd");
  int cur = CurrentIndex(st);
  int first = FieldAttr(st, kFDate, kFtStart);
  std::string dateText = pf.clock->DateText();
  std::string year = dateText.size() >= 4 ? dateText.substr(dateText.size() - 4) : "";
  int typed = ParseDate(ScreenText(st, pf, first, first + 4) + year,
                        GetByte(st.sb, pos::kShortDateFormat));
  int today = ParseDate(dateText, 0);
  if (today < typed) typed -= 384;  // the most recent such date not after today
  if (typed < today - 384) {
    WarningBeep(st, pf);
    return msg::kDateTooOld;
  }
  if (typed != RecDate(st, cur)) {
    SetRecDate(st, cur, typed);
    if (RecTotal(st, cur) != 0) RedrawInOrder(st, pf);
  }
  return 0;
}

int StoreStart(State& st, Platform& pf) {
  RoutineTag(st, pf, "s2fs");
  int cur = CurrentIndex(st);
  bool same = false;
  int t = TypedTime(st, pf, kFStart, RecStart(st, cur), same);
  if (same) return 0;
  if (t == -1) return RefuseTime(st, pf, kFStart, RecStart(st, cur));
  if (t < 1) {
    t = 0;
  } else {
    t += 1;  // a typed start lies one tick after the typed minute
    if (TwelveHour(st)) {
      int stop = RecStop(st, cur);
      if (t < kSevenOClock) t += kTicksPerHalfDay;
      if (stop != 0 && stop < t) t -= kTicksPerHalfDay;
      if (t < 1) t += kTicksPerHalfDay;
    }
  }
  SetRecStart(st, cur, t);
  std::string here = Stamp(st, cur);
  bool outOfOrder = (cur > 1 && here < Stamp(st, cur - 1)) || (cur < st.slotCount && here > Stamp(st, cur + 1));
  if (RecTotal(st, cur) != 0 && outOfOrder) RedrawInOrder(st, pf);
  else ComputeVisibleTotals(st, pf);
  return 0;
}

int StoreStop(State& st, Platform& pf) {
  RoutineTag(st, pf, "s2fe");
  int cur = CurrentIndex(st);
  bool same = false;
  int t = TypedTime(st, pf, kFStop, RecStop(st, cur), same);
  if (same) return 0;
  if (t == -1) return RefuseTime(st, pf, kFStop, RecStop(st, cur));
  if (t < 1) {
    SetRecStop(st, cur, 0);  // running again
    RefreshScreen(st, pf);
  } else {
    if (TwelveHour(st)) {
      if (t < kSevenOClock) t += kTicksPerHalfDay;
      if (t < RecStart(st, cur)) t += kTicksPerHalfDay;
      if (t > kTicksPerDay) t -= kTicksPerHalfDay;
    }
    SetRecStop(st, cur, t);
  }
  ComputeVisibleTotals(st, pf);
  auto clock = [](int ticks) {
    return std::to_string(ticks / 180) + ":" + std::string(ticks % 180 / 3 < 10 ? "0" : "") +
           std::to_string(ticks % 180 / 3);
  };
  // A stop before the start is the next day's: the record is long, say so.
  if (t >= 1 && t < RecStart(st, cur)) {
    st.helpNote = "This record ends the next day: its stop " + clock(t) + " lies before its start " +
                  clock(RecStart(st, cur)) + ", " + clock(t + kTicksPerDay - RecStart(st, cur)) +
                  " in all.  Type another stop time if that is not so.";
  }
  // A stop on the start leaves no time: the record reads as a note line.
  if (t >= 1 && t == RecStart(st, cur)) {
    st.helpNote = "This record now has no time: its stop " + clock(t) +
                  " is its start, so it reads as a note line.  Type another stop time if that is not so.";
  }
  return 0;
}

}  // namespace ks
