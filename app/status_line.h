// --status: the line about the running records and today.
#pragma once

#include <string>

namespace ks {

struct State;
struct Platform;

// The exit statuses besides 0 (a record runs).
inline constexpr int kStatusNoneRunning = 1;
inline constexpr int kStatusError = 2;

// What the line tells: of the running record started last its keys
// (trimmed, in UTF-8; [1..3]), remarks and total up to now; how many run;
// today's total. Totals are in ticks by the screen's rules.
struct StatusFacts {
  std::string key[4];
  std::string remarks;
  int elapsed = 0;
  int running = 0;
  int today = 0;
  int damaged = 0;  // records left out for their damaged times
};

// The facts of the records in st on day today at time now (ticks). The
// slots are reused for the work: st holds only the recent records after.
StatusFacts StatusOf(State& st, int today, int now);
// The line for format ("" for the default line); false when the format
// holds a "%" before anything but 1, 2, 3, r, e, n, t or %.
bool ExpandStatus(const StatusFacts& facts, const std::string& format, std::string& line);
// The whole run of --status: the line on standard output and 0 or 1, or a
// line on standard error and 2.
int RunStatus(State& st, Platform& pf);

}  // namespace ks
