// Records in and out: the table of formats (the command line's name, the
// stored "Export file format" code, the writer and the reader of each), the
// import of records and the JSON reader it uses.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

struct State;
struct Platform;
struct ExportFormat;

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
// One record as a reader found it, before it takes the file's layout.
struct Incoming {
  std::string key[4];  // three keys and the remarks, in the file's bytes
  float expense = 0;
  int date = 0;        // DayNumber
  int start = 0, stop = 0;  // ticks; stop 0 while it runs
};

// What an import found: the records to add (TimeRecords of the state's
// layout) and what it left out.
struct ImportBatch {
  std::vector<std::string> records;
  int present = 0;       // already in the ring (same date, start and keys)
  int openSkipped = 0;   // Timewarrior intervals still running
};
// Reads the bytes of an import file (any format of the table with a reader
// that takes them) into records of st's layout, leaving out those already
// present. Returns "" or the reason nothing can be imported (naming the
// 1-based object or line).
std::string ReadImport(const State& st, std::string_view bytes, ImportBatch& batch);
// Adds the batch to the ring's empty slots and puts the ring in order with
// its totals recomputed. Returns "" or why it does not fit.
std::string AddImported(State& st, Platform& pf, const ImportBatch& batch);

// --- The table of formats ---
// The line of one record (the sink adds the line end).
using RecordLine = std::string (*)(const State& st, const ExportFormat& fmt, int slot);
using RecordReader = std::string (*)(const State& st, std::string_view bytes, std::vector<Incoming>& out,
                                     int& openSkipped);

struct RecordFormat {
  std::string_view name;   // the command line's name (--export=NAME)
  uint8_t layout;          // its "Export file format" code; 0: none of F2's
  RecordLine line;         // the writer
  // The lines around the records and after every record but the last, "" none;
  // empty is the whole output when no record is written.
  std::string_view open, separator, close, empty;
  bool utf8;               // its lines are UTF-8 already (else code page 437)
  std::string_view lineEnd;
  // The reader, nullptr when the format is not read back; takes reports
  // whether the bytes are this format's.
  bool (*takes)(std::string_view bytes);
  RecordReader read;
};

std::span<const RecordFormat> RecordFormats();
// The format of a command-line name, nullptr when there is none.
const RecordFormat* FindRecordFormat(std::string_view name);
// The format a stored "Export file format" code writes (codes not in the
// list write the comma layout).
const RecordFormat& StoredLayoutFormat(uint8_t layout);
// The names as a list for a message: "csv, tsv, fixed or json".
std::string RecordFormatNames();

}  // namespace ks
