// Finding the HelpStore block at the end of a file and writing its bases
// into the settings.
#include <algorithm>
#include <cstring>

#include "ui/ui.h"
#include "help/help.h"
#include "platform/elf_image.h"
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

// Takes the block whose marker is record r with count records after it:
// numbers the records so that the marker is the default help base when it
// lies further in, and writes the bases.
bool TakeBlock(State& st, Platform& pf, int no, long r, long count) {
  if (count <= kManualOffset) return false;  // too short to hold the manual
  long h = r;
  if (r > kDefaultHelpBase) {
    if (FileSkipBytes(pf.files, no, static_cast<long long>(r - kDefaultHelpBase) * 80) != 0) return false;
    h = kDefaultHelpBase;
  }
  if (h + count > kMaxHelpRecord) return false;
  SetHelpBases(st.sb, static_cast<int>(h));
  return true;
}

// The record right after an ELF program's image, where the packer appends
// the block (on the next 80-byte boundary); 0 when the file tells nothing.
long RecordAfterImage(Platform& pf, int no) {
  std::string head;
  if (FileReadRecord(pf.files, no, 1, head) != 0) return 0;
  long long end = ElfImageLength(head);
  if (end <= 0) return 0;
  return static_cast<long>((end + 79) / 80) + 1;
}

}  // namespace

bool LocateHelpStore(State& st, Platform& pf, int no) {
  // The program's own image does not change while it runs: a help message
  // shown again (a quiet run shows some twice) is not read again.
  FileKeepReads(pf.files, no);
  FileSkipBytes(pf.files, no, 0);
  long length = FileLength(pf.files, no);
  if (length < 80) return false;
  long total = length / 80;
  // The block must fit below the pairs' limit, so it starts no further back
  // than that from the end.
  long lowest = total > kMaxHelpRecord ? total - kMaxHelpRecord + 1 : 1;
  // Where the program's own image ends, one record tells; a file whose
  // image says otherwise (or is no ELF file) is searched from its end.
  long after = RecordAfterImage(pf, no);
  if (after >= lowest && after <= total) {
    std::string rec;
    if (FileReadRecord(pf.files, no, after, rec) == 0 && MarkerCount(rec) == total - after)
      return TakeBlock(st, pf, no, after, total - after);
  }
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
    long count = MarkerCount(std::string(span, static_cast<size_t>(r - spanFirst) * 80, 80));
    if (count < 0 || count != total - r) continue;
    return TakeBlock(st, pf, no, r, count);
  }
  return false;
}

}  // namespace ks
