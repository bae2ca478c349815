// Where the time went: the summary of a day, a week or a month (the time
// of each day or week with bars, of each value of key 1, the amount billed)
// as text for a terminal or a pipe, and as JSON for scripts.
#pragma once

#include <string>
#include <vector>

namespace ks {

struct State;

enum class SummaryPeriod { kDay, kWeek, kMonth };

// The period's name on the command line ("day", "week", "month"); false
// when the text names none.
bool ParseSummaryPeriod(const std::string& text, SummaryPeriod& period);

// What the summary covers: the period holding the anchor day, narrowed to
// from..to; the records it may take (slots in use) and which of them run
// (their totals already counted up to now).
struct SummaryRequest {
  SummaryPeriod period = SummaryPeriod::kWeek;
  int anchor = 0;           // DayNumber of a day in the period
  int from = 0, to = 0;     // DayNumbers narrowing it; 0: no limit
  int today = 0;            // DayNumber; its row is shown bold
  std::vector<int> slots;   // the records to count
  std::vector<int> running; // those of them still running
};

// One line of figures: a day, an ISO week, a record (day period) or a value
// of key 1.
struct SummaryLine {
  std::string label;     // as shown, code page 437 ("Mon 2026-12-07", "2026-W50")
  std::string date;      // days: YYYY-MM-DD; weeks: YYYY-Www; keys: the key's text
  long ticks = 0;        // the screen's totals, summed
  double billed = 0;     // rate x time + expenses
  bool running = false;  // holds a running record
  bool today = false;
};

struct Summary {
  SummaryPeriod period = SummaryPeriod::kWeek;
  std::string from, to;  // YYYY-MM-DD: the days covered
  bool billing = false;  // "Billing rate" bills
  std::vector<SummaryLine> rows;  // the bars: days, weeks (month) or records (day)
  std::vector<SummaryLine> days;  // every day covered
  std::vector<SummaryLine> weeks; // month: the ISO weeks
  std::vector<SummaryLine> keys;  // each value of key 1, most time first
  SummaryLine total;
  int running = 0;       // running records counted
  std::string now;       // HH:MM the running records are counted up to
};

Summary BuildSummary(const State& st, const SummaryRequest& request);
// The first and last day (DayNumbers) a request covers.
void SummaryDays(const SummaryRequest& request, int& first, int& last);

// A slot's date as RecDate gives it, read from the record's bytes in place
// (no copy of the field): the test a summary makes on every record.
int SummaryDateOf(const State& st, int slot);

// Whole minutes of a number of ticks (20 seconds each), as h:mm shows them.
inline long SummaryMinutes(long ticks) { return ticks / 3; }

// How the text is drawn: its width in columns and whether it has colour.
struct SummaryLook {
  int width = 80;
  bool colour = false;
};
// The summary as text lines (UTF-8, no line ends).
std::vector<std::string> SummaryText(const State& st, const Summary& s, const SummaryLook& look);
// The summary as one JSON object (with a final line end).
std::string SummaryJson(const State& st, const Summary& s);

// The bar of a time: ticks / most of width columns in eighths of a block.
std::string SummaryBar(long ticks, long most, int width);

}  // namespace ks
