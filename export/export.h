// The export screen (F2) and the export writer: the items of one record, the
// three line layouts, the run that appends the chosen records to a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/line_sink.h"
#include "store/option_lists.h"

namespace ks {

struct State;
struct Platform;
struct SettingsBlock;

// --- Items and lines (pure) ---

// The export's formats as the settings hold them, read once for a run.
struct ExportFormat {
  uint8_t dateCode = '0';     // "Export date format"
  uint8_t timeCode = entry::kClock24;         // "Export time of day"
  uint8_t elapsedCode = entry::kHoursMinutes; // "Export elapsed time"
  uint8_t layout = entry::kCommaDelimited;    // "Export file format"
  double unit = 3;            // "Time unit" in ticks
  int expenseInt = 3;         // "Expense decimal pos": integer digits
  int expenseDec = 2;         //   and decimals (6 columns in all)
  std::string id;             // timekeeper identifier (trimmed unless fixed)
};
ExportFormat ReadExportFormat(const State& st);

// The bare base name: everything up to and including the last "/" removed.
std::string TimekeeperId(const std::string& baseName);

// The items of one record, each as its formatter writes it.
struct ExportItems {
  std::string text;     // positions 1..50 of the working copy
  std::string key[4];   // the three KeyFields and the user field
  std::string expense;  // 6 columns
  std::string date;     // 7 or 8 columns (8 blanks when not set)
  std::string start, stop, elapsed;  // 5 columns each
};
ExportItems BuildExportItems(const State& st, const ExportFormat& fmt, int slot);

// The line of one record in the chosen layout, without its line end.
std::string ExportLine(const ExportItems& items, const ExportFormat& fmt);

// Whether the slot's start date lies in the export date range.
bool ExportSelected(const State& st, int slot);
// A field's bytes as GetField gives them (NULs past the end of a record cut
// short), read in place when the slot holds them all, else copied into
// spare: the writers read every record's fields this way.
std::string_view RecordBytes(const State& st, int slot, int field, std::string& spare);

// The records in use (date set) whose start date lies outside the range.
int RecordsOutsideExportRange(const State& st);

// The export file name: header string 6 from position 21, with the trailing
// characters below code 33 removed.
std::string ExportFileName(const SettingsBlock& sb);

// --- JSON (for scripts) ---

// Year, month and day of a DayNumber.
void SplitDayNumber(int n, int& year, int& month, int& day);
// A date and a time in ticks as YYYY-MM-DDTHH:MM:SS (ticks past the day's
// end run on into the next days).
std::string IsoStamp(int dayNumber, int ticks);
// The record of one slot as a JSON object: "key1", "key2", "key3",
// "remarks" (trimmed, UTF-8), "expense", "start", "end" (null while it
// runs), "minutes".
std::string JsonRecord(const State& st, int slot);
// The same object put at the end of out.
void AppendJsonRecord(std::string& out, const State& st, int slot);

// --- The writer ---

// The writer's lines go to the writers' one sink shape; a sink that holds
// lines back tells by Kept how many reached the file, so that a failed
// write gives back the records of the lines it lost.
using ExportSink = LineSink;

struct RecordFormat;

// What a run did: the records written (slot and record, with the line of
// the sink that carries each) and the records it emptied (slot and former
// record), so that they can be put back.
struct ExportResult {
  int lines = 0;  // records written
  std::vector<std::pair<int, std::string>> written;
  std::vector<int> writtenLine;  // the sink's line (0-based) of each record written
  std::vector<std::pair<int, std::string>> purged;
};

// Writes the line of every selected slot, 1 to slotCount, to the sink in
// the format given (nullptr: the stored "Export file format"); with "Purge
// exported recs" empties each slot whose line was written. Stops after a
// failed line (that record stays) or when sink.Stop says so. Returns the
// error number of the failed line, 0 when none failed. With a sink that
// holds lines back, the records whose lines a failed write lost are
// counted out and stay.
int WriteExport(State& st, ExportSink& sink, ExportResult& result, const RecordFormat* format = nullptr);

// The one purge of exported records (F2's "Purge exported recs" and
// --purge): empties, among slots 1..ringCount, one slot holding each record
// written (its own slot when that still holds it), records the slots and
// their former records in result.purged and marks the file changed when
// any was emptied. Empty slots are left as they are.
void PurgeWritten(State& st, int ringCount, ExportResult& result);

// Puts the records a run emptied back into their slots.
void RestorePurged(State& st, const ExportResult& result);

// --- The run and the screen ---

// F2 on the export screen: sorts the ring by the report's Total and Subtotal
// fields, appends the lines to the export file (file 4), makes them reach
// the disk, closes the file. Returns the error number (0: the run
// succeeded); a failure to reach the disk puts the purged records back.
int ExportRun(State& st, Platform& pf);

// The all-records export date range: the earliest and the latest start
// date of the ring, with the scan's progress at row 10, column 38.
void AllRecordsExportRange(State& st, Platform& pf);

// The export date range chooser's step for one key (Right, Left, Home or
// End): the new value of the low (high false) or high bound, as a pair.
std::string NextExportDate(const State& st, bool high, const std::string& key);

// The export screen, from F2 on the data screen; returns when the user
// leaves it or after a successful export.
void ExportScreen(State& st, Platform& pf);

}  // namespace ks
