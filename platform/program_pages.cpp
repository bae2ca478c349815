// Giving back the pages of the program's own code and constants that a
// long-lived process has mapped but no longer uses.
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/process.h"

namespace ks {

namespace {

struct Span {
  uintptr_t from, to;
};

// The executable's segments: the read-only ones to give back, and the
// part made read-only after relocation (written once at start: kept).
struct Segments {
  Span readOnly[8];
  int count = 0;
  Span relocated{0, 0};
  bool textRelocated = false;
};

int CollectMain(dl_phdr_info* info, size_t, void* data) {
  Segments& s = *static_cast<Segments*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    const uintptr_t at = info->dlpi_addr + p.p_vaddr;
    if (p.p_type == PT_GNU_RELRO) s.relocated = {at, at + p.p_memsz};
    if (p.p_type == PT_LOAD && !(p.p_flags & PF_W) && s.count < 8) s.readOnly[s.count++] = {at, at + p.p_filesz};
    if (p.p_type == PT_DYNAMIC) {
      for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(at); d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) s.textRelocated = true;
    }
  }
  return 1;  // the first object is the executable itself
}

}  // namespace

void ReleaseProgramPages() {
  Segments s;
  dl_iterate_phdr(CollectMain, &s);
  if (s.textRelocated) return;  // its code was written to: nothing is dropped
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (int i = 0; i < s.count; ++i) {
    // Whole pages inside the segment only, none that the relocated part shares.
    uintptr_t from = (s.readOnly[i].from + page - 1) & ~(page - 1);
    uintptr_t to = s.readOnly[i].to & ~(page - 1);
    if (s.relocated.to > s.relocated.from && from < s.relocated.to && to > s.relocated.from) continue;
    // The mapping is private and these pages were never written, so the
    // file still holds them: the next use maps them again from the cache.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  }
}

}  // namespace ks
