// The figures of a summary: the records of the period summed by day, by
// ISO week (a month), by record (a day) and by value of key 1, with the
// amounts billed as the report's "Total Billed" counts them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/calendar.h"
#include "report/report.h"
#include "report/summary.h"
#include "store/option_lists.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

long DaysOf(int dayNumber) {
  const int rest = dayNumber % 384;
  return DaysFromCivil(dayNumber / 384 + 1980, rest / 32 + 1, rest % 32);
}

int DayNumberOf(long days) {
  const CivilDate c = CivilFromDays(days);
  return DayNumber(c.year, c.month, c.day);
}

std::string IsoDate(long days) {
  const CivilDate c = CivilFromDays(days);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year % 10000, c.month % 100, c.day % 100);
  return buf;
}

std::string WeekName(long days) {
  const IsoWeek w = IsoWeekOf(days);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-W%02d", w.year % 10000, w.week % 100);
  return buf;
}

std::string ClockText(int ticks) {
  ticks %= kTicksPerDay;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", ticks / 180 % 100, ticks % 180 / 3);
  return buf;
}

// Key 1 as the summary names it: blanks, NULs and the fill of a key not
// yet typed trimmed away.
std::string KeyText(const State& st, int slot) {
  if (FieldAttr(st, kFKey1, kFtRecLen) <= 0) return std::string();
  std::string k = GetField(st, slot, kFKey1);
  for (char& c : k)
    if (c == '\0' || static_cast<unsigned char>(c) == kPlaceholder) c = ' ';
  return Trim(k);
}

// Rate x time + the expense, as "Total Billed" counts a record.
double Billed(const State& st, int slot, long ticks) {
  const float expense = RecExpense(st, slot);
  return static_cast<double>(BillingAmount(st, slot, static_cast<float>(ticks))) +
         (std::isfinite(expense) ? expense : 0.0f);
}

void Add(SummaryLine& line, long ticks, double billed, bool running) {
  line.ticks += ticks;
  line.billed += billed;
  line.running = line.running || running;
}

// The period's first and last day, narrowed by from and to.
void PeriodDays(const SummaryRequest& req, long& first, long& last) {
  const long anchor = DaysOf(req.anchor);
  first = last = anchor;
  if (req.period == SummaryPeriod::kWeek) {
    first = anchor - (IsoWeekday(anchor) - 1);
    last = first + 6;
  } else if (req.period == SummaryPeriod::kMonth) {
    const CivilDate c = CivilFromDays(anchor);
    first = DaysFromCivil(c.year, c.month, 1);
    last = first + MonthLength(c.year, c.month) - 1;
  }
  if (req.from > 0) first = std::max(first, DaysOf(req.from));
  if (req.to > 0) last = std::min(last, DaysOf(req.to));
}

}  // namespace

int SummaryDateOf(const State& st, int slot) {
  const std::string_view date = ConstRecordView(st.ft, st.slot[static_cast<size_t>(slot)]).Bytes(kFDate);
  return date.size() == 2 ? UnpackInt255(date) : RecDate(st, slot);
}

void SummaryDays(const SummaryRequest& req, int& first, int& last) {
  long f = 0, l = 0;
  PeriodDays(req, f, l);
  first = DayNumberOf(f);
  last = DayNumberOf(std::max(f, l));
}

bool ParseSummaryPeriod(const std::string& text, SummaryPeriod& period) {
  struct Name {
    const char* text;
    SummaryPeriod period;
  };
  static constexpr Name kNames[] = {
      {"day", SummaryPeriod::kDay}, {"week", SummaryPeriod::kWeek}, {"month", SummaryPeriod::kMonth}};
  for (const Name& n : kNames)
    if (text == n.text) {
      period = n.period;
      return true;
    }
  return false;
}

Summary BuildSummary(const State& st, const SummaryRequest& req) {
  Summary s;
  s.period = req.period;
  s.billing = BillingSet(st);
  long first = 0, last = 0;
  PeriodDays(req, first, last);
  s.from = IsoDate(first);
  s.to = IsoDate(std::max(first, last));
  const long today = req.today > 0 ? DaysOf(req.today) : -1;
  const int firstNumber = DayNumberOf(first), lastNumber = DayNumberOf(last);

  for (long d = first; d <= last; ++d) {
    SummaryLine day;
    day.date = IsoDate(d);
    day.label = std::string(kWeekdays[IsoWeekday(d) - 1]) + " " + day.date;
    day.today = d == today;
    s.days.push_back(day);
    if (req.period == SummaryPeriod::kMonth && (d == first || IsoWeekday(d) == 1)) {
      SummaryLine week;
      week.date = week.label = WeekName(d);
      s.weeks.push_back(week);
    }
    if (day.today && !s.weeks.empty()) s.weeks.back().today = true;
  }

  std::map<std::string, size_t> keyAt;
  std::vector<std::pair<int, int>> dayRecords;  // start, slot: the day period's rows
  for (int slot : req.slots) {
    // DayNumbers order as dates do: most records fall outside at once, on
    // their date's bytes alone.
    const int dayNumber = SummaryDateOf(st, slot);
    if (dayNumber < firstNumber || dayNumber > lastNumber) continue;
    if (!SlotInUse(st, slot) || !DateSet(st, slot) || !SlotTimesPossible(st, slot)) continue;
    const long d = DaysOf(dayNumber);
    const bool running = std::find(req.running.begin(), req.running.end(), slot) != req.running.end();
    const long ticks = std::max(0, RecTotal(st, slot));
    const double billed = s.billing ? Billed(st, slot, ticks) : 0.0;
    Add(s.days[static_cast<size_t>(d - first)], ticks, billed, running);
    if (!s.weeks.empty()) {
      const std::string name = WeekName(d);
      for (SummaryLine& w : s.weeks)
        if (w.date == name) Add(w, ticks, billed, running);
    }
    const std::string key = KeyText(st, slot);
    auto [at, fresh] = keyAt.emplace(key, s.keys.size());
    if (fresh) {
      SummaryLine k;
      k.date = key;
      k.label = key.empty() ? "(no key)" : key;
      s.keys.push_back(k);
    }
    Add(s.keys[at->second], ticks, billed, running);
    Add(s.total, ticks, billed, running);
    if (running) ++s.running;
    if (req.period == SummaryPeriod::kDay) dayRecords.emplace_back(RecStart(st, slot), slot);
  }

  if (req.period == SummaryPeriod::kMonth) {
    s.rows = s.weeks;
  } else if (req.period == SummaryPeriod::kWeek) {
    s.rows = s.days;
  } else {
    std::stable_sort(dayRecords.begin(), dayRecords.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> rowKeys;  // each row's key, for the lines under it
    for (const auto& [start, slot] : dayRecords) {
      const std::string key = KeyText(st, slot);
      if (start != 0 && RecStop(st, slot) == start) {
        // A narrative line (F8) has no time of its own and is no row: its
        // expense is billed on the row of its record, the last one before
        // it with its first key.
        for (size_t k = s.rows.size(); k-- > 0;)
          if (rowKeys[k] == key) {
            Add(s.rows[k], 0, s.billing ? Billed(st, slot, 0) : 0.0, false);
            break;
          }
        continue;
      }
      SummaryLine row;
      const bool running = std::find(req.running.begin(), req.running.end(), slot) != req.running.end();
      row.label = ClockText(start) + "-" + (running ? std::string("     ") : ClockText(RecStop(st, slot)));
      if (!key.empty()) row.label += " " + key;
      row.date = s.from;
      const long ticks = std::max(0, RecTotal(st, slot));
      const double billed = s.billing ? Billed(st, slot, ticks) : 0.0;
      Add(row, ticks, billed, running);
      s.rows.push_back(row);
      rowKeys.push_back(key);
    }
  }
  std::stable_sort(s.keys.begin(), s.keys.end(), [](const SummaryLine& a, const SummaryLine& b) {
    return a.ticks != b.ticks ? a.ticks > b.ticks : a.date < b.date;
  });
  s.total.label = "Total";
  return s;
}

}  // namespace ks
