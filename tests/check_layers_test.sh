#!/usr/bin/env bash
# tools/check_layers.sh on a copy of the program's folders: silent on the
# tree as it is, and failing, with the file named, on each kind of fault
# planted into the copy.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folders=(platform store ui datascreen options report export help resident app)

fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/tools"
  cp "$src/tools/check_layers.sh" "$work/tree/tools/"
  for f in "${folders[@]}"; do [ -d "$src/$f" ] && cp -r "$src/$f" "$work/tree/"; done
  return 0
}

fail=0
fresh
if ! out=$(bash "$work/tree/tools/check_layers.sh" 2>&1) || [ -n "$out" ]; then
  echo "the tree as it is does not pass:"; echo "$out"; fail=1
fi

# file | line planted at its end
cases=(
  "store/ticks.cpp|bool PlantedA(uint8_t code) { return code == 'd'; }"
  "store/ticks.cpp|bool PlantedB(uint8_t code) { return code != 12; }"
  "datascreen/total_cell.cpp|bool PlantedC(uint8_t mode) { return mode != 'n'; }"
  "store/numbers.cpp|bool PlantedD(uint8_t place) { return place == 'l'; }"
  "app/command_tools.cpp|uint8_t PlantedE() { return 'c'; }"
  "store/field_table.cpp|int PlantedF(uint8_t c) { switch (c) { case '1': return 1; } return 0; }"
  "options/operation_control.cpp|bool PlantedG(const State& st) { return GetByte(st.sb, pos::kBootPopDown) == 'y'; }"
  "store/data_file.cpp|void PlantedH(SettingsBlock& sb) { SetByte(sb, pos::kCurrencyLoc, 'l'); }"
  "store/defaults.cpp|constexpr ByteDefault kPlantedI[] = {{pos::kPurgeExported, 'n'}};"
  "store/ring.cpp|#include \"ui/ui.h\""
  "store/ring.cpp|void PlantedJ(State& st, Platform& pf) { Print(pf.screen, \"x\"); }"
  "store/ring.cpp|int PlantedK(State& st, Platform& pf);"
  "store/sort_ring.cpp|bool PlantedL(const StoreContext& sc) { return sc.host != nullptr; }"
)
for c in "${cases[@]}"; do
  file=${c%%|*}
  line=${c#*|}
  fresh
  printf '%s\n' "$line" >> "$work/tree/$file"
  if out=$(bash "$work/tree/tools/check_layers.sh" 2>&1); then
    echo "not caught in $file: $line"; fail=1
  elif ! grep -q "$file" <<<"$out"; then
    echo "caught without naming $file: $out"; fail=1
  fi
done
exit $fail
