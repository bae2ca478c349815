// The benchmarks' headless world: a fixed clock, a key queue, a platform and
// a 500-slot program state whose data file lies in a temporary directory.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/platform.h"
#include "store/store.h"

namespace ksbench {

struct BenchWorld {
  ks::HeadlessKeys keys;
  ks::FixedClock clock;
  ks::Platform pf;
  ks::State st;
  std::filesystem::path dir;

  BenchWorld() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ks-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
      throw std::runtime_error("cannot make a benchmark directory " + tmpl + ": " + std::strerror(errno));
    dir = tmpl;
    clock.Set(2026, 12, 20, 9, 0, 0);
    ks::InitHeadless(pf, keys, clock);
    pf.endProgram = [](int) {};
    st.baseName = (dir / "kestrune").string();
    ks::NewFileDefaults(st);
    ks::ApplyStartupValues(st);
    ks::SetByte(st.sb, ks::pos::kRecordCount5, ks::kMaxSlots / 5);
    st.N = ks::kMaxSlots;
    ks::BuildFieldTable(st);
    for (int i = 1; i <= st.N; ++i) st.slot[i] = ks::EmptyRecord();
  }
  ~BenchWorld() {
    ks::FileCloseAll(pf.files);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BenchWorld(const BenchWorld&) = delete;
  BenchWorld& operator=(const BenchWorld&) = delete;
};

}  // namespace ksbench
