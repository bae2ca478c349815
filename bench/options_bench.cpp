// Speed of the option screens: drawing each screen whole, and one key on
// its first row (a step of its editor and the key that ends it).
#include <benchmark/benchmark.h>

#include "bench/bench_world.h"
#include "options/options.h"
#include "platform/keys.h"

namespace {

// Turns a benchmark argument into a screen. The default case takes 3 and anything outside 0 to 2,
// so a fifth screen needs its own case here as well as a wider DenseRange in both registrations
// below.
const ks::ScreenDesc& ScreenOf(int n) {
  switch (n) {
    case 0: return ks::OperationControlScreen();
    case 1: return ks::DateTimeScreen();
    case 2: return ks::DataDefinitionScreen();
    default: return ks::TsrControlScreen();
  }
}

void BM_DrawOptionScreen(benchmark::State& state) {
  ksbench::BenchWorld b;
  const ks::ScreenDesc& desc = ScreenOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ks::DrawRowScreen(b.st, b.pf, desc);
    benchmark::DoNotOptimize(b.pf.screen.cells[2][22].ch);
  }
  state.SetLabel(desc.title);
}
BENCHMARK(BM_DrawOptionScreen)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_OneKeyOnOptionScreen(benchmark::State& state) {
  ksbench::BenchWorld b;
  const ks::ScreenDesc& desc = ScreenOf(static_cast<int>(state.range(0)));
  // Drawn once, ahead of the loop, so the timing covers the two keys and the row's editor but not
  // the drawing of the whole screen.
  ks::DrawRowScreen(b.st, b.pf, desc);
  for (auto _ : state) {
    // Both keys are queued before the call, in the order they are to be read: the step first, then
    // the key that ends the editor.
    b.keys.Push(ks::kKeyRight);
    b.keys.Push(ks::kKeyEnter);
    benchmark::DoNotOptimize(ks::EditRow(b.st, b.pf, desc.rows[0]));
  }
  state.SetLabel(desc.title);
}
BENCHMARK(BM_OneKeyOnOptionScreen)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_ColourChooserDrawAndKey(benchmark::State& state) {
  ksbench::BenchWorld b;
  for (auto _ : state) {
    b.keys.Push(ks::kKeyLeft);
    b.keys.Push(ks::kKeyEnter);
    // The starting pair is passed anew on each pass, so the Left key of one pass does not shift
    // the argument of the next.
    benchmark::DoNotOptimize(ks::ColourChooser(b.st, b.pf, {15, 1}).fg);
  }
}
BENCHMARK(BM_ColourChooserDrawAndKey)->Unit(benchmark::kMicrosecond);

void BM_LayoutDiagram(benchmark::State& state) {
  ksbench::BenchWorld b;
  for (auto _ : state) {
    ks::DrawLayoutDiagram(b.st, b.pf);
    benchmark::DoNotOptimize(b.pf.screen.cells[3][30].ch);
  }
}
BENCHMARK(BM_LayoutDiagram)->Unit(benchmark::kMicrosecond);

}  // namespace
