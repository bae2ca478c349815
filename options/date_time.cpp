// The Date & Time screen: how dates, times of day and totals are shown.
#include "options/options.h"
#include "store/store.h"

namespace ks {

namespace {

// The date column's separator follows the short date format.
ScreenStep Rebuild(State& st, Platform&, RowScreen&) {
  BuildFieldTable(st);
  return ScreenStep::kStay;
}

// The rows come from the settings table.
constexpr auto kRows = OptionScreenRows<val::kScreenDateTime>({});

const ScreenDesc kScreen{.code = val::kScreenDateTime, .title = "Date & Time", .help = msg::kDateTimeScreen, .rows = kRows,
                         .tag = "0cA", .afterRow = Rebuild, .spareRow = 2};

}  // namespace

const ScreenDesc& DateTimeScreen() { return kScreen; }

}  // namespace ks
