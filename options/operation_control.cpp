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

// "Record count" has its own editor because its byte holds a fifth of the count and its lower
// limit depends on the ring, so neither fits a fixed min and max here.
const RowDesc kRows[] = {
    {.row = 3, .label = "Record count", .at = pos::kRecordCount5, .kind = RowKind::kSpecial,
     .step = 5, .help = msg::kRecordCount, .edit = RecordCountRow},
    {.row = 4, .label = "Welcome screen", .at = pos::kWelcomeScreen, .kind = RowKind::kChooser,
     .list = listid::kWelcome, .help = msg::kWelcomeScreen},
    {.row = 5, .label = "Open rec on boot", .at = pos::kOpenRecOnBoot, .kind = RowKind::kChooser,
     .list = listid::kYesNo, .help = msg::kOpenRecOnBoot},
    {.row = 6, .label = "Screen saver delay", .at = pos::kScreenSaverDelay,
     .kind = RowKind::kStepper, .min = 1, .max = 240, .step = 1, .help = msg::kScreenSaverDelay},
    {.row = 7, .label = "Screen save display", .at = pos::kScreenSaveDisplay,
     .kind = RowKind::kChooser, .list = listid::kSaverDisplay, .help = msg::kScreenSaveDisplay},
    {.row = 8, .label = "Time unit", .at = pos::kTimeUnit, .kind = RowKind::kStepper, .min = 1,
     .max = 60, .step = 1, .help = msg::kTimeUnit},
    {.row = 9, .label = "Minimum units", .at = pos::kMinimumUnits, .kind = RowKind::kStepper,
     .min = 0, .max = 10, .step = 1, .help = msg::kMinimumUnits},
    {.row = 10, .label = "Partial units", .at = pos::kPartialUnits, .kind = RowKind::kChooser,
     .list = listid::kPartialUnits, .help = msg::kPartialUnits},
    {.row = 11, .label = "Warning sounds", .at = pos::kWarningSounds, .kind = RowKind::kChooser,
     .list = listid::kYesNo, .help = msg::kWarningSounds},
    {.row = 12, .label = "Repeating keys", .at = pos::kRepeatingKeys, .kind = RowKind::kChooser,
     .list = listid::kRepeatingKeys, .help = msg::kRepeatingKeys},
};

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
