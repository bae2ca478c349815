// Whole processes taken turn about in one run: each iteration runs every
// contestant once, in an order that rotates, so whatever load the machine
// is under meets all of them; the counters are each one's median, min and
// max in milliseconds and the ratios (or differences) of the medians. With
// the floors any run stands on: /bin/true, and a static process that does
// nothing but end.
#pragma once

#include <benchmark/benchmark.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_process.h"

namespace ksbench {

// A contestant: one run of it, its time in seconds or negative on failure
// (whatever it prepares before that run is untimed).
struct Contestant {
  std::string name;
  std::function<double()> run;
  std::vector<double> ms;
};

inline double Timed(const std::function<bool()>& run) {
  const auto start = std::chrono::steady_clock::now();
  const bool ok = run();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok ? s : -1;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A contestant timed from its fork to its end, that succeeds with exit
// status success.
inline Contestant Quiet(const std::string& name, const std::string& dir, const std::vector<std::string>& args,
                        const Env& env = {}, int success = 0) {
  return {name, [dir, args, env, success] { return Timed([&] { return RunQuiet(dir, args, env) == success; }); }, {}};
}

// Runs the contestants turn about; the first is the program. ratios names
// the others whose median the program's is divided by; differences those
// whose median is subtracted from it.
inline void TurnAbout(benchmark::State& state, std::vector<Contestant>& all, const std::vector<std::string>& ratios,
                      const std::vector<std::string>& differences = {}) {
  size_t turn = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < all.size(); ++k) {
      Contestant& c = all[(turn + k) % all.size()];
      const double s = c.run();
      if (s < 0) return state.SkipWithError((c.name + " failed").c_str());
      c.ms.push_back(s * 1000);
    }
    ++turn;
  }
  std::map<std::string, double> median;
  for (const Contestant& c : all) {
    median[c.name] = Median(c.ms);
    state.counters[c.name + "_med_ms"] = median[c.name];
    state.counters[c.name + "_min_ms"] = *std::min_element(c.ms.begin(), c.ms.end());
    state.counters[c.name + "_max_ms"] = *std::max_element(c.ms.begin(), c.ms.end());
  }
  const std::string& self = all.front().name;
  for (const std::string& other : ratios)
    if (median.count(other) && median[other] > 0) state.counters[self + "_per_" + other] = median[self] / median[other];
  for (const std::string& other : differences)
    if (median.count(other)) state.counters[self + "_minus_" + other + "_ms"] = median[self] - median[other];
}

// Writes at path the least program the kernel runs: a static x86-64 ELF
// of one segment whose three instructions end the process with status 0
// (no C library, no loader, nothing mapped but itself). False where the
// machine is another, or the file cannot be written.
inline bool WriteEmptyStaticProgram(const std::string& path) {
#if defined(__x86_64__) && defined(__linux__)
  constexpr Elf64_Addr kBase = 0x400000;
  // mov eax, 231 (exit_group); xor edi, edi; syscall
  constexpr unsigned char kCode[] = {0xb8, 0xe7, 0x00, 0x00, 0x00, 0x31, 0xff, 0x0f, 0x05};
  constexpr size_t kSize = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr) + sizeof kCode;
  Elf64_Ehdr eh{};
  std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_ident[EI_OSABI] = ELFOSABI_SYSV;
  eh.e_type = ET_EXEC;
  eh.e_machine = EM_X86_64;
  eh.e_version = EV_CURRENT;
  eh.e_entry = kBase + sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
  eh.e_phoff = sizeof(Elf64_Ehdr);
  eh.e_ehsize = sizeof(Elf64_Ehdr);
  eh.e_phentsize = sizeof(Elf64_Phdr);
  eh.e_phnum = 1;
  Elf64_Phdr ph{};
  ph.p_type = PT_LOAD;
  ph.p_flags = PF_R | PF_X;
  ph.p_vaddr = ph.p_paddr = kBase;
  ph.p_filesz = ph.p_memsz = kSize;
  ph.p_align = 0x1000;
  unsigned char image[kSize];
  std::memcpy(image, &eh, sizeof eh);
  std::memcpy(image + sizeof eh, &ph, sizeof ph);
  std::memcpy(image + sizeof eh + sizeof ph, kCode, sizeof kCode);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) return false;
  const bool written = write(fd, image, kSize) == static_cast<ssize_t>(kSize);
  return close(fd) == 0 && written;
#else
  (void)path;
  return false;
#endif
}

// The floors a whole-process run stands on, as contestants run in dir:
// "true" (/bin/true, a dynamically linked program of the system) and, where
// it can be made, "empty_static" (WriteEmptyStaticProgram's, kept in dir).
inline std::vector<Contestant> SpawnFloors(const std::string& dir) {
  std::vector<Contestant> floors{Quiet("true", dir, {"/bin/true"})};
  const std::string empty = dir + "/empty_static";
  if (WriteEmptyStaticProgram(empty) && RunQuiet(dir, {empty}) == 0) floors.push_back(Quiet("empty_static", dir, {empty}));
  return floors;
}

}  // namespace ksbench
