// The Operation Control screen: ring size, start-up, screen saver and the
// rules that turn elapsed time into units.
#include <algorithm>
#include <cmath>

#include "options/options.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

// The count is shown and stepped as 5 x the stored byte.
std::string RecordCountRow(State& st, Platform& pf, const RowDesc& row, int mode) {
  double v = 5.0 * GetByte(st.sb, row.at);
  // The lower limit is worked out afresh from the records in use, so the count can't be stepped
  // below what they need.
  std::string key = NumberStepper(st, pf, v, row.row, kValueCol, RecordCountMinimum(st), kMaxSlots,
                                  row.step, mode);
  SetByte(st.sb, row.at, RecordCountByte(v));
  return key;
}

// The rows, their places, labels, kinds, ranges or lists and help come from
// the settings table; the record count has an editor of its own.
constexpr SettingRowHook kHooks[] = {{.at = pos::kRecordCount5, .edit = RecordCountRow}};
constexpr auto kRows = OptionScreenRows<val::kScreenOperationControl>(kHooks);

// No afterRow is needed for the record count: the ring keeps its size while this screen runs, and
// ApplyRecordCount resizes it when the options menu is left.
const ScreenDesc kScreen{.code = val::kScreenOperationControl, .title = "Operation Control", .help = msg::kOperationControlScreen, .rows = kRows,
                         .tag = "0cC", .spareRow = 2};

}  // namespace

int RecordCountMinimum(const State& st) {
  // Counted directly: a count below the records in use would drop some of
  // them when the menu is left.
  int inUse = 0;
  // Slots are numbered from 1, so slotCount itself is included.
  for (int i = 1; i <= st.slotCount; ++i)
    if (SlotInUse(st, i)) ++inUse;
  // Adding 4 before the whole-number division rounds up to a multiple of 5: 23 records give 27 / 5
  // = 5, so 25, while 25 stays 25. An empty ring gives 0, and kMinSlots takes over.
  return std::max(kMinSlots, (inUse + 4) / 5 * 5);
}

uint8_t RecordCountByte(double count) {
  // A count of 100 is stored as 20, and 112 as 22, which is shown again as 110. The clamp comes
  // before the cast so that the result always fits the byte.
  return static_cast<uint8_t>(std::clamp(RoundHalfEven(count / 5), 0.0, 255.0));
}

const ScreenDesc& OperationControlScreen() { return kScreen; }

}  // namespace ks
