// Speed of the data screen: a full redraw of the 16 rows over a full ring of
// 500 and of 1,275 slots (sort included), and a refresh that has nothing to
// redraw.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "bench/bench_world.h"
#include "datascreen/datascreen.h"
#include "store/store.h"

namespace {

// Records of the current month, forty to a day, on the data screen with
// the current record in the middle of the ring.
struct Bench : ksbench::BenchWorld {
  explicit Bench(int slots = ksbench::kBaseSlots) : BenchWorld(slots) {
    for (int i = 1; i <= st.slotCount; ++i) {
      std::string text = "PROJ" + std::to_string(i % 7) + "     TASK" + std::to_string(i % 3);
      text.resize(50, ' ');
      st.slot[i].replace(0, 50, text);
      ks::SetRecDate(st, i, ksbench::DateAfter(2026, 12, 1, i / 40));
      ks::SetRecStart(st, i, 1000 + (i % 40) * 60);
      ks::SetRecStop(st, i, 1000 + (i % 40) * 60 + 45);
      ks::SetRecExpense(st, i, static_cast<float>(i % 5));
    }
    ks::SetCurrentIndex(st, st.slotCount / 2);
    ks::SetByte(st.sb, ks::pos::kRedraw, 'r');
    ks::RefreshScreen(st, pf);
  }
};

void BM_FullRedraw(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ks::SetByte(b.st.sb, ks::pos::kRedraw, 'r');
    ks::RefreshScreen(b.st, b.pf);
    benchmark::DoNotOptimize(b.pf.screen.cells[10][0].ch);
  }
}
BENCHMARK(BM_FullRedraw)->Arg(ksbench::kBaseSlots)->Arg(ksbench::kFullSlots)->Unit(benchmark::kMicrosecond);

// One record out of place each time, so the sort's main pass runs too.
void BM_FullRedrawAfterDisorder(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::swap(b.st.slot[100], b.st.slot[400]);
    ks::SetByte(b.st.sb, ks::pos::kRedraw, 'r');
    ks::RefreshScreen(b.st, b.pf);
    benchmark::DoNotOptimize(b.pf.screen.cells[10][0].ch);
  }
}
BENCHMARK(BM_FullRedrawAfterDisorder)->Arg(ksbench::kBaseSlots)->Arg(ksbench::kFullSlots)->Unit(benchmark::kMicrosecond);

void BM_RefreshWithoutRedraw(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    ks::RefreshScreen(b.st, b.pf);
    benchmark::DoNotOptimize(b.pf.screen.cells[24][0].ch);
  }
}
BENCHMARK(BM_RefreshWithoutRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
