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
  std::string key = NumberStepper(st, pf, v, row.row, kValueCol, RecordCountMinimum(st), kMaxSlots,
                                  row.step, mode);
  SetByte(st.sb, row.at, RecordCountByte(v));
  return key;
}

const RowDesc kRows[] = {
    {.row = 3, .label = "Record count", .at = pos::kRecordCount5, .kind = RowKind::kSpecial,
     .step = 5, .help = 18, .edit = RecordCountRow},
    {.row = 4, .label = "Welcome screen", .at = pos::kWelcomeScreen, .kind = RowKind::kChooser,
     .list = 'o', .help = 89},
    {.row = 5, .label = "Open rec on boot", .at = pos::kOpenRecOnBoot, .kind = RowKind::kChooser,
     .list = 'n', .help = 90},
    {.row = 6, .label = "Screen saver delay", .at = pos::kScreenSaverDelay,
     .kind = RowKind::kStepper, .min = 1, .max = 240, .step = 1, .help = 91},
    {.row = 7, .label = "Screen save display", .at = pos::kScreenSaveDisplay,
     .kind = RowKind::kChooser, .list = 'S', .help = 93},
    {.row = 8, .label = "Time unit", .at = pos::kTimeUnit, .kind = RowKind::kStepper, .min = 1,
     .max = 60, .step = 1, .help = 19},
    {.row = 9, .label = "Minimum units", .at = pos::kMinimumUnits, .kind = RowKind::kStepper,
     .min = 0, .max = 10, .step = 1, .help = 20},
    {.row = 10, .label = "Partial units", .at = pos::kPartialUnits, .kind = RowKind::kChooser,
     .list = 't', .help = 21},
    {.row = 11, .label = "Warning sounds", .at = pos::kWarningSounds, .kind = RowKind::kChooser,
     .list = 'n', .help = 92},
    {.row = 12, .label = "Repeating keys", .at = pos::kRepeatingKeys, .kind = RowKind::kChooser,
     .list = 'R', .help = 94},
};

const ScreenDesc kScreen{.code = val::kScreenOperationControl, .title = "Operation Control", .help = 77, .rows = kRows,
                         .tag = "0cC", .spareRow = 2};

}  // namespace

int RecordCountMinimum(const State& st) {
  // Counted directly: a count below the records in use would drop some of
  // them when the menu is left.
  int inUse = 0;
  for (int i = 1; i <= st.N; ++i)
    if (SlotInUse(st, i)) ++inUse;
  return std::max(kMinSlots, (inUse + 4) / 5 * 5);
}

uint8_t RecordCountByte(double count) {
  return static_cast<uint8_t>(std::clamp(RoundHalfEven(count / 5), 0.0, 255.0));
}

const ScreenDesc& OperationControlScreen() { return kScreen; }

}  // namespace ks
