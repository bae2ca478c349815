// Benchmarks of the store: loading and storing a full 500-slot data file,
// and sorting 500 slots that are in order, reversed or shuffled.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "store/store.h"

namespace {

// Records spread over a few days, three to a day, with keys and remarks.
struct FilledWorld : ksbench::BenchWorld {
  FilledWorld() {
    st.sw.quiet = true;
    for (int i = 1; i <= st.slotCount; ++i) {
      ks::SetField(st, i, ks::kFKey1, "P" + std::to_string(i % 37));
      ks::SetField(st, i, ks::kFUser, "remarks for record " + std::to_string(i));
      ks::SetRecDate(st, i, ksbench::DateAfter(2021, 9, 1, i / 3));
      ks::SetRecStart(st, i, 100 + (i % 3) * 500);
    }
  }
};

void BM_LoadAndStore500(benchmark::State& state) {
  FilledWorld w;
  ks::MarkChanged(w.st);
  ks::WriteDataFile(w.st, w.pf, true);
  for (auto _ : state) {
    ks::OpenForChanging(w.st, w.pf);
    int err = ks::WriteDataFile(w.st, w.pf, true);
    benchmark::DoNotOptimize(err);
  }
}
BENCHMARK(BM_LoadAndStore500)->Unit(benchmark::kMillisecond);

enum Order { kInOrder, kReversed, kShuffled };

void BM_SortRing500(benchmark::State& state) {
  FilledWorld w;
  std::vector<std::string> sorted(w.st.slot.begin() + 1, w.st.slot.begin() + 1 + w.st.slotCount);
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
