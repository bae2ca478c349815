// Benchmarks of the store: loading and storing a full 500-slot data file,
// and sorting 500 slots that are in order, reversed or shuffled.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/platform.h"
#include "store/store.h"

namespace {

struct BenchWorld {
  ks::HeadlessKeys keys;
  ks::FixedClock clock;
  ks::Platform pf;
  ks::State st;
  std::filesystem::path dir;

  BenchWorld() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ks-bench-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    ks::InitHeadless(pf, keys, clock);
    st.sw.quiet = true;
    st.baseName = (dir / "kestrune").string();
    ks::NewFileDefaults(st);
    ks::ApplyStartupValues(st);
    ks::SetByte(st.sb, ks::pos::kRecordCount5, ks::kMaxSlots / 5);
    st.N = ks::kMaxSlots;
    ks::BuildFieldTable(st);
    for (int i = 1; i <= st.N; ++i) {
      st.slot[i] = ks::EmptyRecord();
      ks::SetField(st, i, ks::kFKey1, "P" + std::to_string(i % 37));
      ks::SetField(st, i, ks::kFUser, "remarks for record " + std::to_string(i));
      ks::SetRecDate(st, i, 16000 + i / 3);
      ks::SetRecStart(st, i, 100 + (i % 3) * 500);
    }
  }
  ~BenchWorld() {
    ks::FileCloseAll(pf.files);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_LoadAndStore500(benchmark::State& state) {
  BenchWorld w;
  ks::MarkChanged(w.st);
  ks::WriteDataFile(w.st, w.pf, true);
  for (auto _ : state) {
    ks::NewFileDefaults(w.st);
    ks::LoadDataFile(w.st, w.pf);
    ks::ApplyStartupValues(w.st);
    w.st.N = 5 * ks::GetByte(w.st.sb, ks::pos::kRecordCount5);
    ks::BuildFieldTable(w.st);
    ks::ReadSlots(w.st, w.pf);
    int err = ks::WriteDataFile(w.st, w.pf, true);
    benchmark::DoNotOptimize(err);
  }
}
BENCHMARK(BM_LoadAndStore500)->Unit(benchmark::kMillisecond);

enum Order { kInOrder, kReversed, kShuffled };

void BM_SortRing500(benchmark::State& state) {
  BenchWorld w;
  std::vector<std::string> sorted(w.st.slot.begin() + 1, w.st.slot.begin() + 1 + w.st.N);
  std::vector<std::string> input = sorted;
  if (state.range(0) == kReversed) std::reverse(input.begin(), input.end());
  if (state.range(0) == kShuffled) std::shuffle(input.begin(), input.end(), std::mt19937(1));
  // In order, the ring's own marker asks for the quick pass first.
  const char* fields = state.range(0) == kInOrder ? "\x05\x06" : "\x06\x07";
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(input.begin(), input.end(), w.st.slot.begin() + 1);
    ks::SetBytes(w.st.sb, ks::pos::kSortField1, fields);
    state.ResumeTiming();
    ks::SortRing(w.st, w.pf);
  }
}
BENCHMARK(BM_SortRing500)->Arg(kInOrder)->Arg(kReversed)->Arg(kShuffled)->Unit(benchmark::kMicrosecond);

}  // namespace
