// Rules of the records that need no screen: the state letter, the stop
// tick, the total time with its units and interruptions, the expense
// digits, and the current record and field as the settings hold them.
#pragma once

#include <cstdint>

namespace ks {

struct State;

// --- Current record and field ---
int CurrentIndex(const State& st);            // "current record", clamped to 1..slotCount
void SetCurrentIndex(State& st, int index);
int CurrentField(const State& st);            // 1..8

// --- A record's state and stop ---
// "e" empty, "o" running, "c" closed, " " partial.
char RecordStateLetter(const State& st, int rec);
// The stop time for record rec stopped at time now (ticks) on day today: a
// stop in the start's own tick is one tick later, and so is one that falls
// up to ten ticks before a start that F5's uniqueness rule pushed past the
// clock on the same day (otherwise the record would span 24 hours).
int StopTicks(const State& st, int rec, int today, int now);

// --- Total time ---
struct RecordTotal {
  int ticks = 0;              // the total after "Time unit", "Minimum units", "Partial units"
  bool timed = false;         // the record has a start and a stop apart
  bool overlapped = false;    // the next record starts before this one ends
  bool interrupted = false;   // later records took time from it
  bool damaged = false;       // its times are none the program stores: no total, left as it is
};
// The total of record rec from the records after it and the unit rules.
RecordTotal TotalOf(const State& st, int rec);
// The ticks of record rec not covered by later records that start before
// it ends (a running record counts as ending at tick 0).
int InterruptedTotal(const State& st, int rec, bool& interrupted);

// --- Time units ---
// The ticks of one "Time unit" (its minutes; a tick is 20 seconds).
int UnitTicks(const State& st);

// --- Expense digits ---
// Integer digits and decimals of the expense by "Expense decimal pos"
// (each gives 6 columns).
struct ExpenseDigits {
  int whole = 3;
  int decimals = 2;
};
ExpenseDigits ExpenseLayout(uint8_t code);

}  // namespace ks
