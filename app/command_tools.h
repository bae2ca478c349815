// The long options for scripts (--report, --export, --import): they draw
// nothing, need no terminal and end with status 0, or 1 and one line on
// standard error.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks {

struct State;
struct Platform;

// --- JSON ---
struct JsonMember;
struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = kNull;
  bool truth = false;
  double number = 0;
  std::string text;  // a string's value, in UTF-8
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;
  const JsonValue* Member(std::string_view name) const;  // nullptr when absent
};
struct JsonMember {
  std::string name;
  JsonValue value;
};
// Reads one JSON text; false with a reason (and the byte it stopped at).
bool ParseJson(std::string_view text, JsonValue& out, std::string& error);

// --- Import ---
// What an import found: the records to add (TimeRecords of the state's
// layout) and what it left out.
struct ImportBatch {
  std::vector<std::string> records;
  int present = 0;       // already in the ring (same date, start and keys)
  int openSkipped = 0;   // Timewarrior intervals still running
};
// Reads the bytes of an import file (a JSON array of the export's objects,
// a Timewarrior export, or a Kestrune comma export) into records of st's
// layout, leaving out those already present. Returns "" or the reason
// nothing can be imported (naming the 1-based object or line).
std::string ReadImport(const State& st, std::string_view bytes, ImportBatch& batch);
// Adds the batch to the ring's empty slots and puts the ring in order with
// its totals recomputed. Returns "" or why it does not fit.
std::string AddImported(State& st, Platform& pf, const ImportBatch& batch);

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

// Runs the long option the switches ask for; returns the exit status.
int RunCommandTool(State& st, Platform& pf);

}  // namespace ks
