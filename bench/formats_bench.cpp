// Cost of one FormatNumber and one FormatTicks call, as made for every row drawn.
#include <benchmark/benchmark.h>

#include "store/store.h"
#include "ui/ui.h"

namespace {

void BM_FormatNumberExpense(benchmark::State& state) {
  float values[] = {0.0f, 12.5f, 1234.5f, 99.99f, 7.0f, 150000.25f};
  size_t i = 0;
  for (auto _ : state) {
    // The modulus must equal the number of entries in values: a larger one would read past the
    // array, a smaller one would leave entries unused.
    benchmark::DoNotOptimize(ks::FormatNumber(values[i++ % 6], 3, 2, ',', false, '.', ""));
  }
}
BENCHMARK(BM_FormatNumberExpense);

void BM_FormatNumberReportTotal(benchmark::State& state) {
  double values[] = {0.0, 1234567.891, 42.5, 987654321.0};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ks::FormatNumber(values[i++ % 4], 12, 2, ',', true, '.', "$  l"));
  }
}
BENCHMARK(BM_FormatNumberReportTotal);

void BM_FormatTicks(benchmark::State& state) {
  ks::SettingsBlock sb;
  ks::SetByte(sb, ks::pos::kDecimalChar, '.');
  ks::SetByte(sb, ks::pos::kThousandsDelimiter, ',');
  const uint8_t code = static_cast<uint8_t>(state.range(0));
  int t = 0;
  for (auto _ : state) {
    // 37 shares no factor with 4320, so t takes each value from 0 to 4319 once before it repeats;
    // the first wrap goes from 4292 to 9.
    t = (t + 37) % 4320;
    benchmark::DoNotOptimize(ks::FormatTicks(sb, t, code, 18, 5, false));
  }
}
BENCHMARK(BM_FormatTicks)->Arg(24)->Arg(12)->Arg('h')->Arg('u')->Arg('d');

void BM_FormatDate(benchmark::State& state) {
  int n = 1;
  for (auto _ : state) {
    // From 1, n runs 14, 27, 40 and on to 26001, which wraps to 14 again: 2000 different day
    // numbers, none below 14.
    n = n % 26000 + 13;
    benchmark::DoNotOptimize(ks::FormatDate(n, '1', false));
  }
}
BENCHMARK(BM_FormatDate);

}  // namespace
