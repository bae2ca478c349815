// The export date range: the shared range chooser's steps over the start
// dates that occur in the ring, and the all-records range.
#include "export/export.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/editors.h"
#include "ui/ui.h"

namespace ks {

namespace {

const std::string kNone(2, '\0');           // an empty date: below every date
const std::string kUnsetLow(2, 'z');        // the all-records scan's start values
const std::string kUnsetHigh(2, '\x0e');

}  // namespace

std::string NextExportDate(const State& st, bool high, const std::string& key) {
  const RangeBound bound{kFDate, high ? pos::kHighBoundsString : pos::kLowBoundsString,
                         pos::kExportBeginDate.p};
  std::string v = GetBound(st, bound);
  RangeKey(st, bound, key, v);
  return v;
}

void AllRecordsExportRange(State& st, Platform& pf) {
  RoutineTag(st, pf, "f3");
  std::string low = kUnsetLow, high = kUnsetHigh, spare;
  for (int i = 1; i <= st.slotCount; ++i) {
    if (!st.sw.quiet) {
      Locate(pf.screen, 10, 38);
      Print(pf.screen, SortProgressText(i, st.slotCount));
      FlushProgress(pf);
    }
    if (!SlotTimesPossible(st, i)) continue;  // a damaged record is in no export
    const std::string_view d = RecordBytes(st, i, kFDate, spare);
    if (d < low && d > kNone) low = d;
    if (d > high) high = d;
  }
  SetBytes(st.sb, pos::kExportBeginDate, low);
  SetBytes(st.sb, pos::kExportEndDate, high);
}

}  // namespace ks
