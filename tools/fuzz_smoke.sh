#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build directory and
# runs each one briefly; any crash, leak or sanitizer report fails the run.
#   bash tools/fuzz_smoke.sh                      every target FUZZ_SECONDS (20) s
#   bash tools/fuzz_smoke.sh fuzz_datafile=900 fuzz_data_screen=900
#                                                 only those, each for its own time
# The runs start from one seed (FUZZ_SEED, 1 unless told), so that a run on
# another machine tries the same inputs in the same order.
#   FUZZ_JOBS=6 bash tools/fuzz_smoke.sh fuzz_datafile=60
#                                                 that many runs side by side on
#                                                 as many cores, and the runs a
#                                                 second of them all together
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-fuzz
seconds=${FUZZ_SECONDS:-20}
declare -A own_time=()
for arg in "$@"; do
  name=${arg%%=*}
  if [ ! -e "tests/fuzz/$name.cpp" ]; then
    echo "fuzz_smoke: no fuzz target $name" >&2
    exit 2
  fi
  own_time[$name]=$([ "$arg" = "$name" ] && echo "$seconds" || echo "${arg#*=}")
done
CC=clang CXX=clang++ cmake -S . -B "$dir" -DKS_FUZZ=ON -DKS_TESTS=ON -DKS_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

targets=()
for src in tests/fuzz/*.cpp; do
  [ -e "$src" ] || continue
  t=$(basename "$src" .cpp)
  if [ $# -eq 0 ] || [ -n "${own_time[$t]+x}" ]; then targets+=("$t"); fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz_smoke: no fuzz targets"
  exit 0
fi
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"

# The targets' scratch files go to memory where there is one: a disk's file
# system writes back each data file a store replaces, which costs more than
# the rest of an input. A TMPDIR of the caller's own is kept.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

jobs=${FUZZ_JOBS:-1}
root=$(pwd)
status=0
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  time=${own_time[$t]:-$seconds}
  echo "fuzz_smoke: $t for ${time}s"
  if [ "$jobs" -gt 1 ]; then
    # Each job writes its own log (fuzz-N.log) where it runs.
    logs="$root/$dir/logs/$t"
    rm -rf "$logs"
    mkdir -p "$logs"
    (cd "$logs" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
       "$root/$dir/tests/$t" -jobs="$jobs" -workers="$jobs" -max_total_time="$time" -timeout=10 \
       -rss_limit_mb=2048 -seed="${FUZZ_SEED:-1}" -print_final_stats=1 "$root/$corpus" >/dev/null 2>&1) || true
    if grep -lE "^==[0-9]+== ?ERROR|^SUMMARY: |deadly signal" "$logs"/fuzz-*.log; then
      echo "fuzz_smoke: $t FAILED"
      status=1
    fi
    runs=$(cat "$logs"/fuzz-*.log | awk '/^stat::number_of_executed_units/ {s += $2} END {print s + 0}')
    echo "fuzz_smoke: $t on $jobs cores: $runs runs, $((runs / time)) a second"
    continue
  fi
  if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
       "$dir/tests/$t" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -seed="${FUZZ_SEED:-1}" \
       -print_final_stats=1 "$corpus" >"$dir/$t.log" 2>&1; then
    echo "fuzz_smoke: $t FAILED"
    tail -n 60 "$dir/$t.log"
    status=1
  else
    grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|Done)" "$dir/$t.log" || true
  fi
done
exit $status
