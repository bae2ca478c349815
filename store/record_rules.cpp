// Rules of the records that need no screen: the current record and field,
// the state letter, the stop tick and the expense digits.
#include <algorithm>

#include "store/option_lists.h"
#include "store/rules.h"
#include "store/store.h"

namespace ks {

int CurrentIndex(const State& st) {
  return std::clamp(GetWord(st.sb, pos::kCurrentIndex), 1, std::max(st.slotCount, 1));
}

void SetCurrentIndex(State& st, int index) { SetWord(st.sb, pos::kCurrentIndex, index); }

int CurrentField(const State& st) {
  int f = GetByte(st.sb, pos::kCurrentField);
  return (f >= 1 && f <= 8) ? f : 1;
}

char RecordStateLetter(const State& st, int rec) {
  int date = RecDate(st, rec), start = RecStart(st, rec), stop = RecStop(st, rec);
  if (date == 0 && start == 0 && stop == 0) return val::kRecordEmpty;
  if (date != 0 && start != 0) return stop != 0 ? val::kRecordClosed : val::kRecordOpen;
  return val::kRecordPartial;
}

int StopTicks(const State& st, int rec, int today, int now) {
  int start = RecStart(st, rec);
  // Up to ten records started in one tick were spread over the following
  // ticks; stopping one of them within that tick must not wrap past midnight.
  constexpr int kUniqueSpread = 10;
  bool sameDay = RecDate(st, rec) == today;
  if (now == start || (sameDay && now < start && start - now <= kUniqueSpread)) return start + 1;
  return now;
}

int UnitTicks(const State& st) { return GetByte(st.sb, pos::kTimeUnit) * (kTicksPerDay / (24 * 60)); }

ExpenseDigits ExpenseLayout(uint8_t code) {
  switch (code) {
    case entry::kExpenseNoDecimals: return {6, 0};
    case entry::kExpenseOneDecimal: return {4, 1};
    default: return {3, 2};
  }
}

}  // namespace ks
