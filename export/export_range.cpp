// The export date range: the chooser's steps over the start dates that occur
// in the ring, and the all-records range.
#include "export/export.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/ui.h"

namespace ks {

namespace {

const std::string kNone(2, '\0');           // an empty date: below every date
const std::string kBeyond(2, '\xff');       // above every date
const std::string kUnsetLow(2, 'z');        // the all-records scan's start values
const std::string kUnsetHigh(2, '\x0e');

}  // namespace

std::string NextExportDate(const State& st, bool high, const std::string& key) {
  const std::string v = GetBytes(st.sb, high ? pos::kExportEndDate : pos::kExportBeginDate, 2);
  const std::string other = GetBytes(st.sb, high ? pos::kExportBeginDate : pos::kExportEndDate, 2);
  std::string pick;
  if (key == kKeyRight) {
    // The next larger date below the limit; the limit itself when none.
    const std::string& limit = high ? kBeyond : other;
    pick = limit;
    for (int i = 1; i <= st.N; ++i) {
      std::string d = GetField(st, i, kFDate);
      if (d > v && d < pick) pick = d;
    }
    return pick < kBeyond ? pick : v;
  }
  if (key == kKeyLeft) {
    const std::string& limit = high ? other : kNone;
    pick = limit;
    for (int i = 1; i <= st.N; ++i) {
      std::string d = GetField(st, i, kFDate);
      if (d < v && d > kNone && d > pick) pick = d;
    }
    return pick > kNone ? pick : v;
  }
  if (key == kKeyHome) {
    const std::string& lower = high ? other : kNone;
    pick = kBeyond;
    for (int i = 1; i <= st.N; ++i) {
      std::string d = GetField(st, i, kFDate);
      if (d > kNone && d >= lower && d < pick) pick = d;
    }
    return pick;
  }
  if (key == kKeyEnd) {
    const std::string& upper = high ? kBeyond : other;
    pick = kNone;
    for (int i = 1; i <= st.N; ++i) {
      std::string d = GetField(st, i, kFDate);
      if (d <= upper && d > pick) pick = d;
    }
    return pick;
  }
  return v;
}

void AllRecordsExportRange(State& st, Platform& pf) {
  RoutineTag(st, pf, "f3");
  std::string low = kUnsetLow, high = kUnsetHigh;
  for (int i = 1; i <= st.N; ++i) {
    if (!st.sw.quiet) {
      Locate(pf.screen, 10, 38);
      Print(pf.screen, SortProgressText(i, st.N));
      FlushProgress(pf);
    }
    std::string d = GetField(st, i, kFDate);
    if (d < low && d > kNone) low = d;
    if (d > high) high = d;
  }
  SetBytes(st.sb, pos::kExportBeginDate, low);
  SetBytes(st.sb, pos::kExportEndDate, high);
}

}  // namespace ks
