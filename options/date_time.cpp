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

const RowDesc kRows[] = {
    {.row = 3, .label = "Short date format", .at = pos::kShortDateFormat,
     .kind = RowKind::kChooser, .list = listid::kShortDate, .help = msg::kShortDateFormat},
    {.row = 4, .label = "Clock type", .at = pos::kClockType, .kind = RowKind::kChooser,
     .list = listid::kClockType, .help = msg::kClockType},
    {.row = 5, .label = "Total time format", .at = pos::kTotalTimeFormat,
     .kind = RowKind::kChooser, .list = listid::kTotalTime, .help = msg::kTotalTimeFormat},
    {.row = 6, .label = "Show interrupt by", .at = pos::kShowInterruptBy,
     .kind = RowKind::kChooser, .list = listid::kInterruptMark, .help = msg::kShowInterruptBy},
};

const ScreenDesc kScreen{.code = val::kScreenDateTime, .title = "Date & Time", .help = msg::kDateTimeScreen, .rows = kRows,
                         .tag = "0cA", .afterRow = Rebuild, .spareRow = 2};

}  // namespace

const ScreenDesc& DateTimeScreen() { return kScreen; }

}  // namespace ks
