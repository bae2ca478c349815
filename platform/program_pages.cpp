// Giving back the pages of the program's own code and constants (and of
// the libraries it loaded) that a long-lived process has mapped but no
// longer uses.
#include "platform/program_pages.h"

#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace ks {

namespace {

struct Span {
  uintptr_t from, to;
};

// An object's segments: the read-only ones to give back, and the part
// made read-only after relocation (written at start where relocated).
struct Segments {
  Span readOnly[8];
  int count = 0;
  Span relocated{0, 0};
  bool textRelocated = false;
};

Segments SegmentsOf(const dl_phdr_info& info) {
  Segments s;
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info.dlpi_phdr[i];
    const uintptr_t at = info.dlpi_addr + p.p_vaddr;
    if (p.p_type == PT_GNU_RELRO) s.relocated = {at, at + p.p_memsz};
    if (p.p_type == PT_LOAD && !(p.p_flags & PF_W) && s.count < 8) s.readOnly[s.count++] = {at, at + p.p_filesz};
    if (p.p_type == PT_DYNAMIC) {
      for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(at); d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) s.textRelocated = true;
    }
  }
  return s;
}

// The runs of whole pages to give back, in address order, less the pages
// to keep.
struct Plan {
  static constexpr int kMaxSpans = 64;
  Span spans[kMaxSpans];
  int count = 0;
  Span keep[2]{};
  int kept = 0;

  void Put(uintptr_t from, uintptr_t to) {
    if (to <= from) return;
    if (count > 0 && spans[count - 1].to == from) spans[count - 1].to = to;
    else if (count < kMaxSpans) spans[count++] = {from, to};
  }
  void Add(uintptr_t from, uintptr_t to) {
    uintptr_t at = from;
    for (int i = 0; i < kept; ++i) {
      const Span& k = keep[i];
      if (k.to <= at || k.from >= to) continue;
      Put(at, k.from < to ? k.from : to);
      if (k.to > at) at = k.to;
    }
    Put(at, to);
  }
};

// The pages of the relocated part that relocation never wrote: still the
// file's own, mapped or not (a written page is the process's own copy, in
// memory or in swap, and stays).
void AddUnwritten(Plan& plan, uintptr_t from, uintptr_t to, uintptr_t page) {
  int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  uint64_t entries[64];
  for (uintptr_t at = from; at < to;) {
    size_t want = (to - at) / page;
    if (want > 64) want = 64;
    ssize_t got = pread(fd, entries, want * sizeof entries[0], static_cast<off_t>(at / page * sizeof entries[0]));
    if (got <= 0) break;
    for (size_t i = 0; i < static_cast<size_t>(got) / sizeof entries[0]; ++i, at += page) {
      const uint64_t e = entries[i];
      const bool present = e >> 63 & 1, swapped = e >> 62 & 1, filePage = e >> 61 & 1;
      if (!swapped && (!present || filePage)) plan.Add(at, at + page);
    }
  }
  close(fd);
}

// The pages of one object (the executable or a library it loaded).
void AddObject(Plan& plan, const Segments& s, uintptr_t page) {
  if (s.textRelocated) return;  // its code was written to: nothing is dropped
  auto up = [page](uintptr_t a) { return (a + page - 1) & ~(page - 1); };
  auto down = [page](uintptr_t a) { return a & ~(page - 1); };
  // Whole pages inside each part only: a page at a part's edge may hold
  // some of its writable neighbour.
  const uintptr_t relFrom = up(s.relocated.from), relTo = down(s.relocated.to);
  Span parts[8];
  int n = 0;
  for (int i = 0; i < s.count; ++i) parts[n++] = {up(s.readOnly[i].from), down(s.readOnly[i].to)};
  // In address order, so that neighbouring runs join into one.
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && parts[j].from < parts[j - 1].from; --j) {
      Span t = parts[j];
      parts[j] = parts[j - 1];
      parts[j - 1] = t;
    }
  bool relocatedDone = relTo <= relFrom;
  for (int i = 0; i < n; ++i) {
    if (!relocatedDone && relFrom < parts[i].from) {
      AddUnwritten(plan, relFrom, relTo, page);
      relocatedDone = true;
    }
    // None that the relocated part shares.
    if (relTo > relFrom && parts[i].from < relTo && parts[i].to > relFrom) continue;
    plan.Add(parts[i].from, parts[i].to);
  }
  if (!relocatedDone) AddUnwritten(plan, relFrom, relTo, page);
}

struct Collect {
  Plan* plan;
  uintptr_t page;
  uintptr_t vdso;  // the system's own object for fast calls: no file's pages
};

int CollectObject(dl_phdr_info* info, size_t, void* data) {
  Collect& c = *static_cast<Collect*>(data);
  const Segments s = SegmentsOf(*info);
  for (int i = 0; i < s.count; ++i)
    if (c.vdso >= s.readOnly[i].from && c.vdso < s.readOnly[i].to) return 0;
  AddObject(*c.plan, s, c.page);
  return 0;  // on to the next object
}

[[gnu::noinline]] Plan MakePlan(const Span* keep, int kept) {
  Plan plan;
  for (int i = 0; i < kept && i < 2; ++i) plan.keep[plan.kept++] = keep[i];
  if (plan.kept == 2 && plan.keep[1].from < plan.keep[0].from) {
    Span t = plan.keep[0];
    plan.keep[0] = plan.keep[1];
    plan.keep[1] = t;
  }
  Collect c{&plan, static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)), static_cast<uintptr_t>(getauxval(AT_SYSINFO_EHDR))};
  dl_iterate_phdr(CollectObject, &c);
  return plan;
}

// The pages from a function's first instruction on that a short function
// may run in.
Span CodeAround(uintptr_t fn) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return {fn & ~(page - 1), (fn & ~(page - 1)) + 2 * page};
}

}  // namespace

void ReleaseProgramPages() {
  const Plan plan = MakePlan(nullptr, 0);
  for (int i = 0; i < plan.count; ++i)
    madvise(reinterpret_cast<void*>(plan.spans[i].from), plan.spans[i].to - plan.spans[i].from, MADV_DONTNEED);
}

[[gnu::noinline]] int ReleaseProgramPagesAndPoll(pollfd* fds, nfds_t n, int timeoutMs) {
  // Both calls go through the one system call entry, whose pages are kept
  // with this function's own.
  const Span keep[2] = {CodeAround(reinterpret_cast<uintptr_t>(&ReleaseProgramPagesAndPoll)),
                        CodeAround(reinterpret_cast<uintptr_t>(&syscall))};
  const Plan plan = MakePlan(keep, 2);
  timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L};
  timespec* wait = timeoutMs < 0 ? nullptr : &ts;
  for (int i = 0; i < plan.count; ++i)
    syscall(SYS_madvise, plan.spans[i].from, plan.spans[i].to - plan.spans[i].from, MADV_DONTNEED);
  return static_cast<int>(syscall(SYS_ppoll, fds, n, wait, nullptr, 0));
}

}  // namespace ks
