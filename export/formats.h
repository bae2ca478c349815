// Records in and out: the table of formats (the command line's name, the
// stored "Export file format" code, the writer and the reader of each), the
// import of records and the JSON reader it uses.
#pragma once

#include <cstdint>
#include <functional>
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
// Reads a JSON text that is an array item by item, each handed to each()
// as soon as it is read and then let go, so that memory holds one item (of
// at most maxValues values) at a time. each() returning false stops the
// reading (true is returned: the caller knows why); false with a reason
// for a text that is no such array.
bool ParseJsonArray(std::string_view text, size_t maxValues, const std::function<bool(const JsonValue&)>& each,
                    std::string& error);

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
  std::vector<std::string> where;  // each record's object or line ("line 3")
  int present = 0;       // already in the ring (same date, start and keys)
  int openSkipped = 0;   // Timewarrior intervals still running
  int replaced = 0;      // characters the data file cannot hold, read as "?"
  int cut = 0;           // values cut to their field's width
};

// What a format's reader hands its records to, one by one as it reads
// them (a file's records are never all held at once).
struct ImportReading {
  const State& st;
  ImportBatch& batch;
  // Set by a reader before its first record when its format gives times to
  // the minute only (F2's layouts): records already there are then compared
  // with it at that precision.
  bool minutes = false;
  ImportReading(const State& s, ImportBatch& b) : st(s), batch(b) {}
  virtual ~ImportReading() = default;
  // Text from outside as the data file's letters (code page 437): UTF-8,
  // or bytes already in the code page; what it cannot hold (a letter it
  // lacks, the pictures of control codes, a control character) becomes "?"
  // and is counted in batch.replaced.
  std::string Utf8Text(std::string_view utf8);
  std::string Cp437Text(std::string_view bytes);
  // "" when the expense fits what the expense column shows ("Expense
  // decimal pos"), else why not (shown is the value as the file has it).
  std::string ExpenseCheck(double x, const std::string& shown) const;
  // Takes one record read at where ("object 3", "line 5"); "" or why the
  // import stops.
  virtual std::string Take(const Incoming& in, const std::string& where) = 0;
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
// A reader: the records of the whole file handed to in.Take(), "" or why
// they cannot be read (naming the 1-based object or line).
using RecordReader = std::string (*)(ImportReading& in, std::string_view bytes);

struct RecordFormat {
  std::string_view name = {};  // the command line's name (--export=NAME)
  uint8_t layout = 0;          // its "Export file format" code; 0: none of F2's
  std::string_view about = {}; // what it is, for the usage text
  RecordLine line = nullptr;   // the writer
  // The first line, whatever follows (a header row), nullptr for none.
  std::string (*header)(const State& st) = nullptr;
  // The lines around the records and after every record but the last, ""
  // none; empty is the whole output when no record is written.
  std::string_view open = {}, separator = {}, close = {}, empty = {};
  bool utf8 = false;           // its lines are UTF-8 already (else code page 437)
  std::string_view lineEnd = "\r\n";
  bool countsRunning = false;  // a running record's time counts up to now
  // The records the format has no place for (nullptr: none): left out,
  // neither written nor purged.
  bool (*leavesOut)(const State& st, int slot) = nullptr;
  // The reader, nullptr when the format is not read back; takes reports
  // whether the bytes are this format's.
  bool (*takes)(std::string_view bytes) = nullptr;
  RecordReader read = nullptr;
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
