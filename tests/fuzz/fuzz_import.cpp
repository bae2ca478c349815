// Fuzz target: any bytes as an --import file (JSON of the export's objects,
// a Timewarrior export or a comma export) read into records of a new file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "export/formats.h"
#include "store/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ks::State st = [] {
    ks::State s;
    s.baseName = "/nonexistent/fuzz";
    ks::NewFileDefaults(s);
    s.slotCount = 5 * ks::GetByte(s.sb, ks::pos::kRecordCount5);
    ks::BuildFieldTable(s);
    for (int i = 0; i <= s.slotCount; ++i) s.slot[static_cast<size_t>(i)] = ks::EmptyRecord();
    return s;
  }();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ks::ImportBatch batch;
  std::string problem = ks::ReadImport(st, bytes, batch);
  if (!problem.empty() && !batch.records.empty() && problem.find("cannot be read") == std::string::npos)
    std::abort();
  for (const std::string& r : batch.records)
    if (r.size() != static_cast<size_t>(ks::kRecordLen)) std::abort();
  ks::JsonValue v;
  std::string why;
  ks::ParseJson(bytes, v, why);
  return 0;
}
