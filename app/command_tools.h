// The long options for scripts (--report, --export, --import): they draw
// nothing, need no terminal and end with status 0, or 1 and one line on
// standard error.
#pragma once

#include <string>

#include "export/formats.h"
#include "report/summary.h"

namespace ks {

struct State;
struct Platform;
struct Switches;

// --- The records a command-line run takes ---
// One key's bounds from --keyK=: LOW..HIGH, VALUE (both bounds), LOW.. or
// ..HIGH; a side left out is open.
struct KeyRangeText {
  bool lowSet = false, highSet = false;
  std::string low, high;
};
KeyRangeText SplitKeyRange(const std::string& text);
// The key bounds of the command line as the KeyFields hold them (formatted
// to each field's width), per KeyField 1..3.
struct CommandKeyRanges {
  bool lowSet[4] = {}, highSet[4] = {};
  std::string low[4], high[4];
  // The slot's keys lie inside every bound given.
  bool Match(const State& st, int slot) const;
};
// Reads --key1..3 against the data file's fields; "" or the reason.
std::string ReadCommandKeyRanges(const State& st, CommandKeyRanges& out);
// The report ranges of a command-line run: every record unless the call
// narrows it (--from, --to, --key1..3), or with --ranges=stored the Print
// screen's stored ranges as F9 takes them, then the narrowing on top.
void CommandReportRanges(State& st, Platform& pf, const CommandKeyRanges& keys);

// How --summary draws on standard output: the width of the terminal
// (COLUMNS, else the terminal's size, else 80) and colour (--color=always,
// or auto on a terminal without NO_COLOR).
SummaryLook SummaryLookOf(const Switches& sw, Platform& pf, int outputFd = 1);

// The line on standard error for n records of the file named left out for
// their damaged times (none for 0).
void NoteDamagedRecords(int n, const std::string& file);

// Runs the long option the switches ask for; returns the exit status.
int RunCommandTool(State& st, Platform& pf);

}  // namespace ks
