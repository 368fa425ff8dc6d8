#!/usr/bin/env bash
# Instructions per call of the core water functions, counted by callgrind on a Release
# build. Usage: bench/callgrind_water_core.sh [function...]   (run from anywhere)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/callgrind-core
rounds=1000
calls=$((rounds * 6))

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kalvora_water -j2 >/dev/null
g++ -std=c++20 -O2 -I"$top" "$top/bench/callgrind_water_core.cpp" \
  "$build"/water/CMakeFiles/kalvora_water.dir/*.o -o "$build/callgrind_water_core"

count() {
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
    --toggle-collect='*run_calls*' "$build/callgrind_water_core" "$1" "$rounds" >/dev/null 2>&1
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
  rm -f "$out"
}

functions=("$@")
[ ${#functions[@]} -gt 0 ] || functions=(region1_h_pt region2_h_pt region5_h_pt region3_t_ph
  region1_t_ph region2_t_ph region4_p_t region4_t_p)
base=$(count none)
for f in "${functions[@]}"; do
  total=$(count "$f")
  printf '%-20s %6d instructions per call\n' "$f" $(((total - base) / calls))
done
