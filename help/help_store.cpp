// Finding the HelpStore block at the end of a file and writing its bases
// into the settings.
#include <algorithm>
#include <cstring>

#include "ui/ui.h"
#include "help/help.h"
#include "platform/platform.h"
#include "store/store.h"

namespace ks {

namespace {

// The count written after the marker text, or -1 when the record is no marker.
long MarkerCount(const std::string& rec) {
  size_t n = std::strlen(kHelpStoreMarker);
  if (rec.compare(0, n, kHelpStoreMarker) != 0) return -1;
  size_t i = n;
  long count = 0;
  int digits = 0;
  while (i < rec.size() && rec[i] >= '0' && rec[i] <= '9' && digits < 9) {
    count = count * 10 + (rec[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0) return -1;
  for (; i < rec.size(); ++i)
    if (rec[i] != ' ') return -1;
  return count;
}

}  // namespace

bool LocateHelpStore(State& st, Platform& pf, int no) {
  FileSkipBytes(pf.files, no, 0);
  long length = FileLength(pf.files, no);
  if (length < 80) return false;
  long total = length / 80;
  // The block must fit below the pairs' limit, so it starts no further back
  // than that from the end.
  long lowest = total > kMaxHelpRecord ? total - kMaxHelpRecord + 1 : 1;
  // Read back from the end a span of records at a time.
  constexpr long kSpan = 1024;
  std::string span;
  long spanFirst = total + 1;
  for (long r = total; r >= lowest; --r) {
    if (r < spanFirst) {
      spanFirst = std::max(lowest, r - kSpan + 1);
      if (FileReadSpan(pf.files, no, spanFirst, r - spanFirst + 1, span) != 0) return false;
      if (static_cast<long>(span.size()) != (r - spanFirst + 1) * 80) return false;
    }
    std::string rec = span.substr(static_cast<size_t>(r - spanFirst) * 80, 80);
    long count = MarkerCount(rec);
    if (count < 0 || count != total - r) continue;
    if (count <= kManualOffset) return false;  // too short to hold the manual
    long h = r;
    if (r > kDefaultHelpBase) {
      // Number the records so that the marker is the default help base.
      if (FileSkipBytes(pf.files, no, static_cast<long long>(r - kDefaultHelpBase) * 80) != 0)
        return false;
      h = kDefaultHelpBase;
    }
    if (h + count > kMaxHelpRecord) return false;
    int base = static_cast<int>(h);
    SetHelpBases(st.sb, base);
    return true;
  }
  return false;
}

}  // namespace ks
