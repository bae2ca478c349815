// The table of formats records go out in and come back from: one row per
// format with its command-line name, its stored layout code, its writer and
// its reader. The command line, its usage text, the export screen's layouts
// and the importer read it.
#include <array>

#include "export/export.h"
#include "export/formats.h"
#include "store/option_lists.h"

namespace ks {

// The rows' readers, each beside its writer in the format's own file: the
// records of the whole file, "" or why they cannot be read; openSkipped
// counts the intervals left out while they run.
std::string ReadJsonRecords(const State& st, std::string_view bytes, std::vector<Incoming>& out,
                            int& openSkipped);
std::string ReadCommaRecords(const State& st, std::string_view bytes, std::vector<Incoming>& out,
                             int& openSkipped);

namespace {

// F2's three layouts: the items of the record in the line of the layout.
std::string LayoutLine(const State& st, const ExportFormat& fmt, int slot) {
  return ExportLine(BuildExportItems(st, fmt, slot), fmt);
}

std::string JsonLine(const State& st, const ExportFormat&, int slot) { return "  " + JsonRecord(st, slot); }

size_t FirstNonBlank(std::string_view bytes) { return bytes.find_first_not_of(" \t\r\n"); }

bool TakesJson(std::string_view bytes) {
  size_t first = FirstNonBlank(bytes);
  return first != std::string_view::npos && bytes[first] == '[';
}

bool TakesComma(std::string_view bytes) { return !TakesJson(bytes); }

constexpr std::array<RecordFormat, 4> kRecordFormats{{
    {"csv", entry::kCommaDelimited, LayoutLine, "", "", "", "", false, "\r\n", TakesComma, ReadCommaRecords},
    {"tsv", entry::kTabDelimited, LayoutLine, "", "", "", "", false, "\r\n", nullptr, nullptr},
    {"fixed", entry::kFixedLength, LayoutLine, "", "", "", "", false, "\r\n", nullptr, nullptr},
    {"json", 0, JsonLine, "[", ",", "]", "[]", true, "\n", TakesJson, ReadJsonRecords},
}};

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
  return kRecordFormats[0];
}

std::string RecordFormatNames() {
  std::string out;
  for (size_t i = 0; i < kRecordFormats.size(); ++i) {
    if (i > 0) out += i + 1 == kRecordFormats.size() ? " or " : ", ";
    out += kRecordFormats[i].name;
  }
  return out;
}

}  // namespace ks
