// Fuzz target: any bytes as an --import file (JSON of the export's objects,
// a Timewarrior export or a comma or tab export) read into records of a
// file, and added to its ring. The first bytes choose the file's "Export
// date format", "Export time of day" and "Expense decimal pos", and whether
// it holds records already, so that every form is read against every
// setting; the rest is the import file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "export/formats.h"
#include "platform/platform.h"
#include "store/option_lists.h"
#include "store/store.h"
#include "ui/ui.h"

namespace {

constexpr uint8_t kDateCodes[] = {
    ks::entry::kDateDayMonthName,  ks::entry::kDateMonthDaySlash, ks::entry::kDateDayMonthSlash,
    ks::entry::kDateMonthDaySpace, ks::entry::kDateDayMonthSpace, ks::entry::kDateMonthDayDash,
    ks::entry::kDateDayMonthDash,  ks::entry::kDateInteger,       ks::entry::kDateYearFirst,
    ks::entry::kDateNewExport,
};
constexpr uint8_t kTimeCodes[] = {0, 24, 'd'};
constexpr uint8_t kExpenseCodes[] = {'9', '7', '6'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static ks::HeadlessKeys keys;
  static ks::FixedClock clock;
  static ks::Platform pf;
  static bool ready = (ks::InitHeadless(pf, keys, clock), true);
  (void)ready;
  static ks::State st;
  st.sw.quiet = true;
  st.baseName = "/nonexistent/fuzz";
  ks::NewFileDefaults(st);
  st.slotCount = 5 * ks::GetByte(st.sb, ks::pos::kRecordCount5);
  ks::BuildFieldTable(st);
  for (int i = 0; i <= ks::kMaxSlots; ++i) st.slot[static_cast<size_t>(i)] = ks::EmptyRecord();
  ks::SetByte(st.sb, ks::pos::kExportDateFormat, kDateCodes[data[0] % std::size(kDateCodes)]);
  ks::SetByte(st.sb, ks::pos::kExportTimeOfDay, kTimeCodes[(data[0] / 16) % std::size(kTimeCodes)]);
  ks::SetByte(st.sb, ks::pos::kExpenseDecimalPos, kExpenseCodes[data[1] % std::size(kExpenseCodes)]);
  // Some records already there, for the duplicate and overlap checks.
  const int held = data[1] / 8 % 8;
  for (int i = 0; i < held; ++i) {
    const int slot = st.slotCount - i;
    ks::SetField(st, slot, ks::kFKey1, "K" + std::to_string(i));
    ks::SetRecDate(st, slot, ks::DayNumber(2026, 12, 20 - i));
    ks::SetRecStart(st, slot, 8 * 180);
    ks::SetRecStop(st, slot, 9 * 180);
  }

  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  ks::ImportBatch batch;
  std::string problem = ks::ReadImport(st, bytes, batch);
  if (!problem.empty() && !batch.records.empty() && problem.find("cannot be read") == std::string::npos &&
      problem.find("free slots") == std::string::npos)
    std::abort();
  if (batch.records.size() != batch.where.size()) std::abort();
  for (const std::string& r : batch.records)
    if (r.size() != static_cast<size_t>(ks::kRecordLen)) std::abort();
  if (problem.empty()) {
    const std::vector<std::string> before(st.slot.begin(), st.slot.begin() + st.slotCount + 1);
    problem = ks::AddImported(st, pf, batch);
    // A refused addition leaves the ring as it was.
    if (!problem.empty() && !std::equal(before.begin(), before.end(), st.slot.begin())) std::abort();
  }
  ks::JsonValue v;
  std::string why;
  ks::ParseJson(bytes, v, why);
  return 0;
}
