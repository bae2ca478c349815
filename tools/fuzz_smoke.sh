#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build directory and
# runs each one briefly; any crash, leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-fuzz
seconds=${FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S . -B "$dir" -DKS_FUZZ=ON -DKS_TESTS=ON -DKS_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

targets=()
for src in tests/fuzz/*.cpp; do
  [ -e "$src" ] || continue
  targets+=("$(basename "$src" .cpp)")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz_smoke: no fuzz targets"
  exit 0
fi
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"

status=0
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  echo "fuzz_smoke: $t for ${seconds}s"
  if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
       "$dir/tests/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 "$corpus" >"$dir/$t.log" 2>&1; then
    echo "fuzz_smoke: $t FAILED"
    tail -n 60 "$dir/$t.log"
    status=1
  else
    grep -E "^(stat::number_of_executed_units|Done)" "$dir/$t.log" || true
  fi
done
exit $status
