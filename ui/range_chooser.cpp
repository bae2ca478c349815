// The range chooser (a bound moved over the values that occur in the
// records) and the all-inclusive ranges of F3.
#include "platform/keys.h"
#include "platform/platform.h"
#include "store/store.h"
#include "ui/editors.h"
#include "ui/ui.h"

namespace ks {

namespace {

constexpr int kReportFillLen = 59;  // positions 1..59: the report's ranges
constexpr int kExportDatePos = 60;

// Positions count from 1, so p = 60 reads from index 59. A slot that ends inside the field gives
// fewer than n bytes.
std::string FieldBytes(const State& st, int slot, int p, int n) {
  return st.slot[static_cast<size_t>(slot)].substr(static_cast<size_t>(p - 1), static_cast<size_t>(n));
}

std::string& Header(State& st, int h) { return st.sb.h[static_cast<size_t>(h)]; }

void Progress(State& st, Platform& pf, int i) {
  if (st.sw.quiet) return;
  Locate(pf.screen, 10, 38, false);
  Print(pf.screen, SortProgressText(i, st.slotCount));
  FlushProgress(pf);
}

}  // namespace

// A date bound can sit apart from the field's own place in the record: with datePos 60 it is kept
// at 60 in the header string, while record dates are still read at the field's position. For other
// fields datePos is ignored.
int BoundPos(const State& st, const RangeBound& b) {
  if (b.field == kFDate && b.datePos > 0) return b.datePos;
  return FieldAttr(st, b.field, kFtRecPos);
}

int BoundLen(const State& st, const RangeBound& b) { return FieldAttr(st, b.field, kFtRecLen); }

std::string GetBound(const State& st, const RangeBound& b) {
  return GetBytes(st.sb, SPos{b.header, BoundPos(st, b)}, BoundLen(st, b));
}

void SetBound(State& st, const RangeBound& b, const std::string& v) {
  SetBytes(st.sb, SPos{b.header, BoundPos(st, b)}, v);
}

// Moves v in place and leaves the stored bound alone; true means a movement key, even if v did not
// change. Each search scans all slots, so they need not be sorted, and compares as unsigned bytes.
bool RangeKey(const State& st, const RangeBound& b, const std::string& key, std::string& v) {
  const int p = FieldAttr(st, b.field, kFtRecPos), n = BoundLen(st, b);
  const bool low = b.header == pos::kLowBoundsString;
  RangeBound otherBound = b;
  otherBound.header = low ? pos::kHighBoundsString : pos::kLowBoundsString;
  const std::string other = GetBound(st, otherBound);
  const std::string nuls(static_cast<size_t>(n), '\0');
  const std::string tops(static_cast<size_t>(n), '\xff');
  if (key == kKeyRight) {
    // The next larger value that occurs, below the limit.
    std::string best = low ? other : tops;
    // With a low bound at B, the high bound at F and records A, C and D, Right gives C, then D,
    // then F itself, since best starts at the other bound. A high bound with nothing larger leaves
    // best at all \xff, and v stays.
    for (int i = 1; i <= st.slotCount; ++i) {
      std::string f = FieldBytes(st, i, p, n);
      if (f > v && f < best) best = f;
    }
    if (best < tops) v = best;
    return true;
  }
  if (key == kKeyLeft) {
    // The next smaller non-empty value, above the limit.
    std::string best = low ? nuls : other;
    for (int i = 1; i <= st.slotCount; ++i) {
      std::string f = FieldBytes(st, i, p, n);
      if (f < v && f > nuls && f > best) best = f;
    }
    if (best > nuls) v = best;
    return true;
  }
  if (key == kKeyHome) {
    const std::string floor = low ? nuls : other;
    std::string best = tops;
    for (int i = 1; i <= st.slotCount; ++i) {
      std::string f = FieldBytes(st, i, p, n);
      if (f > nuls && f >= floor && f < best) best = f;
    }
    // Unlike Right, Home takes best even when no record matched, so v is then all \xff; End
    // likewise falls back to all NULs.
    v = best;
    return true;
  }
  if (key == kKeyEnd) {
    const std::string ceiling = low ? other : tops;
    std::string best = nuls;
    for (int i = 1; i <= st.slotCount; ++i) {
      std::string f = FieldBytes(st, i, p, n);
      if (f <= ceiling && f > best) best = f;
    }
    v = best;
    return true;
  }
  return false;
}

std::string BoundText(const State& st, const RangeBound& b, const std::string& v) {
  if (b.field == kFDate) return FormatDate(UnpackInt255(v), GetByte(st.sb, pos::kShortDateFormat), false);
  return v;
}

// Edits a working copy: the header keeps the old bound until a key that RangeKey does not take,
// Esc included, stores v and goes back to the caller.
std::string RangeChooser(State& st, Platform& pf, const RangeBound& b, int row, int col, int mode) {
  std::string v = GetBound(st, b);
  auto show = [&] {
    if (st.sw.quiet) return;
    Locate(pf.screen, row, col, false);
    Print(pf.screen, BoundText(st, b, v) + std::string(25, ' '));
  };
  show();
  if (mode != kModeEdit) return "";
  EditorKeyBar(st, pf, "M13enswEH");
  for (;;) {
    std::string key = WaitKey(pf);
    if (!RangeKey(st, b, key, v)) {
      SetBound(st, b, v);
      return key;
    }
    show();
  }
}

void AllInclusiveRanges(State& st, Platform& pf, int mode) {
  RoutineTag(st, pf, "f3");
  // A short bound string is padded with NULs (what it holds, such as the
  // export dates at 60-61, stays).
  for (int h : {pos::kLowBoundsString, pos::kHighBoundsString})
    if (static_cast<int>(Header(st, h).size()) < kRecordLen) Header(st, h).resize(kRecordLen, '\0');
  if (mode == kAllExportDates) {
    const RangeBound low{kFDate, pos::kLowBoundsString, kExportDatePos};
    const RangeBound high{kFDate, pos::kHighBoundsString, kExportDatePos};
    std::string l = "zz", u = "\x0e\x0e";
    const std::string unset(2, '\0');
    const int p = FieldAttr(st, kFDate, kFtRecPos);
    for (int i = 1; i <= st.slotCount; ++i) {
      Progress(st, pf, i);
      std::string d = FieldBytes(st, i, p, 2);
      if (d < l && d > unset) l = d;
      if (d > u) u = d;
    }
    SetBound(st, low, l);
    SetBound(st, high, u);
    return;
  }
  FillRanges(st, FieldAttr(st, kFKey1, kFtRecPos), kReportFillLen);
  for (int i = 1; i <= st.slotCount; ++i) {
    Progress(st, pf, i);
    for (int k = kFKey1; k <= kFDate; ++k) WidenRange(st, i, k);
  }
  TakeLatestDate(st);
}

}  // namespace ks
