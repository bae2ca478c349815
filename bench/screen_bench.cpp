// Speed of the data screen: a full redraw of the 16 rows over a full
// 500-slot ring (sort included), and a refresh that has nothing to redraw.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "platform/platform.h"
#include "screen/screen.h"
#include "store/store.h"

namespace {

struct Bench {
  ks::HeadlessKeys keys;
  ks::FixedClock clock;
  ks::Platform pf;
  ks::State st;

  Bench() {
    clock.Set(2026, 12, 20, 9, 0, 0);
    ks::InitHeadless(pf, keys, clock);
    pf.endProgram = [](int) {};
    st.baseName = "/tmp/kestrune-bench";
    ks::NewFileDefaults(st);
    ks::ApplyStartupValues(st);
    ks::SetByte(st.sb, ks::pos::kRecordCount5, 100);
    st.N = 500;
    ks::BuildFieldTable(st);
    int day = (2026 - 1980) * 384 + 11 * 32 + 1;
    for (int i = 1; i <= st.N; ++i) {
      st.slot[i] = ks::EmptyRecord();
      std::string text = "PROJ" + std::to_string(i % 7) + "     TASK" + std::to_string(i % 3);
      text.resize(50, ' ');
      st.slot[i].replace(0, 50, text);
      ks::SetRecDate(st, i, day + i / 40);
      ks::SetRecStart(st, i, 1000 + (i % 40) * 60);
      ks::SetRecStop(st, i, 1000 + (i % 40) * 60 + 45);
      ks::SetRecExpense(st, i, static_cast<float>(i % 5));
    }
    ks::SetCurrentIndex(st, 250);
    ks::SetByte(st.sb, ks::pos::kRedraw, 'r');
    ks::RefreshScreen(st, pf);
  }
};

void BM_FullRedraw(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    ks::SetByte(b.st.sb, ks::pos::kRedraw, 'r');
    ks::RefreshScreen(b.st, b.pf);
    benchmark::DoNotOptimize(b.pf.screen.cells[10][0].ch);
  }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// One record out of place each time, so the sort's main pass runs too.
void BM_FullRedrawAfterDisorder(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    std::swap(b.st.slot[100], b.st.slot[400]);
    ks::SetByte(b.st.sb, ks::pos::kRedraw, 'r');
    ks::RefreshScreen(b.st, b.pf);
    benchmark::DoNotOptimize(b.pf.screen.cells[10][0].ch);
  }
}
BENCHMARK(BM_FullRedrawAfterDisorder)->Unit(benchmark::kMicrosecond);

void BM_RefreshWithoutRedraw(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    ks::RefreshScreen(b.st, b.pf);
    benchmark::DoNotOptimize(b.pf.screen.cells[24][0].ch);
  }
}
BENCHMARK(BM_RefreshWithoutRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
