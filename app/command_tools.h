// The long options for scripts (--report, --export, --import): they draw
// nothing, need no terminal and end with status 0, or 1 and one line on
// standard error.
#pragma once

#include <functional>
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
// Reads a JSON text that is an array item by item, each handed to each()
// as soon as it is read and then let go, so that memory holds one item (of
// at most maxValues values) at a time. each() returning false stops the
// reading (true is returned: the caller knows why); false with a reason
// for a text that is no such array.
bool ParseJsonArray(std::string_view text, size_t maxValues, const std::function<bool(const JsonValue&)>& each,
                    std::string& error);

// --- Import ---
// What an import found: the records to add (TimeRecords of the state's
// layout) and what it left out.
struct ImportBatch {
  std::vector<std::string> records;
  std::vector<std::string> where;  // each record's object or line ("line 3")
  int present = 0;       // already in the ring (same date, start and keys)
  int openSkipped = 0;   // Timewarrior intervals still running
  int replaced = 0;      // characters the data file cannot hold, read as "?"
  int cut = 0;           // values cut to their field's width
};
// Reads the bytes of an import file (a JSON array of the export's objects,
// a Timewarrior export, or a Kestrune comma export) into records of st's
// layout, leaving out those already present. Returns "" or the reason
// nothing can be imported (naming the 1-based object or line).
std::string ReadImport(const State& st, std::string_view bytes, ImportBatch& batch);
// Adds the batch to the ring's empty slots and puts the ring in order with
// its totals recomputed. Returns "" or why it does not fit.
std::string AddImported(State& st, Platform& pf, const ImportBatch& batch);

// Runs the long option the switches ask for; returns the exit status.
int RunCommandTool(State& st, Platform& pf);

}  // namespace ks
