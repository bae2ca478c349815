// The table of formats records go out in and come back from: one row per
// format with its command-line name, its stored layout code, its writer and
// its reader. The command line, its usage text, the export screen's layouts
// and the importer read it.
#include <iterator>

#include "export/export.h"
#include "export/formats.h"
#include "store/option_lists.h"

namespace ks {

// The rows' readers, each beside its writer in the format's own file.
std::string ReadJsonRecords(ImportReading& in, std::string_view bytes);
std::string ReadCommaRecords(ImportReading& in, std::string_view bytes);
std::string CsvHeader(const State& st);
std::string CsvLine(const State& st, const ExportFormat& fmt, int slot);
bool TakesCsv(std::string_view bytes);
std::string ReadCsvRecords(ImportReading& in, std::string_view bytes);
std::string IcsHeader(const State& st);
std::string IcsEvent(const State& st, const ExportFormat& fmt, int slot);
bool IcsLeavesOut(const State& st, int slot);

namespace {

// F2's three layouts: the items of the record in the line of the layout.
std::string LayoutLine(const State& st, const ExportFormat& fmt, int slot) {
  return ExportLine(BuildExportItems(st, fmt, slot), fmt);
}

std::string JsonLine(const State& st, const ExportFormat&, int slot) {
  std::string line = "  ";
  AppendJsonRecord(line, st, slot);
  return line;
}

size_t FirstNonBlank(std::string_view bytes) { return bytes.find_first_not_of(" \t\r\n"); }

bool TakesJson(std::string_view bytes) {
  size_t first = FirstNonBlank(bytes);
  return first != std::string_view::npos && bytes[first] == '[';
}

bool TakesComma(std::string_view bytes) { return !TakesJson(bytes) && !TakesCsv(bytes); }

// The comma reader reads F2's tab lines too: a line that holds a tab.
constexpr RecordFormat kRecordFormats[] = {
    {.name = "csv", .about = "CSV with a header row (RFC 4180)", .line = CsvLine, .header = CsvHeader,
     .utf8 = true, .countsRunning = true, .takes = TakesCsv, .read = ReadCsvRecords},
    {.name = "comma", .layout = entry::kCommaDelimited, .about = "F2's comma-delimited layout",
     .line = LayoutLine, .takes = TakesComma, .read = ReadCommaRecords},
    {.name = "tsv", .layout = entry::kTabDelimited, .about = "F2's tab-delimited layout", .line = LayoutLine},
    {.name = "fixed", .layout = entry::kFixedLength, .about = "F2's fixed-length layout", .line = LayoutLine},
    {.name = "json", .about = "one JSON object per record", .line = JsonLine, .open = "[", .separator = ",",
     .close = "]", .empty = "[]", .utf8 = true, .lineEnd = "\n", .takes = TakesJson, .read = ReadJsonRecords},
    {.name = "ics", .about = "iCalendar: an event per closed record", .line = IcsEvent, .header = IcsHeader,
     .close = "END:VCALENDAR", .utf8 = true, .leavesOut = IcsLeavesOut},
};

}  // namespace

std::span<const RecordFormat> RecordFormats() { return kRecordFormats; }

const RecordFormat* FindRecordFormat(std::string_view name) {
  for (const RecordFormat& f : kRecordFormats)
    if (f.name == name) return &f;
  return nullptr;
}

const RecordFormat& StoredLayoutFormat(uint8_t layout) {
  for (const RecordFormat& f : kRecordFormats)
    if (f.layout != 0 && f.layout == layout) return f;
  return *FindRecordFormat("comma");
}

std::string RecordFormatNames() {
  std::string out;
  const size_t n = std::size(kRecordFormats);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) out += i + 1 == n ? " or " : ", ";
    out += kRecordFormats[i].name;
  }
  return out;
}

}  // namespace ks
