#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it for a bounded time (default 60 s).
#   scripts/fuzz.sh [seconds] [text|scanner]      (default target: text)
#   CORVANTA_FUZZ_RUNS=N scripts/fuzz.sh 0 scanner   runs exactly N inputs instead of a time
# A finding stops the run with a non-zero status and leaves the input in build-fuzz/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
target=${2:-text}
build=${CORVANTA_FUZZ_BUILD:-$root/build-fuzz}

case "$target" in
  text)    seeds=$root/fuzz/seeds;          max_len=4096 ;;
  scanner) seeds=$root/fuzz/scanner_seeds;  max_len=8192 ;;
  *) echo "fuzz: unknown target '$target' (text or scanner)" >&2; exit 2 ;;
esac

"$root/scripts/setup.sh"   # clang and its libFuzzer runtime are among its packages

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCORVANTA_FUZZ=ON -DCORVANTA_WINDOWS=OFF >/dev/null
cmake --build "$build" -j2 --target "${target}_fuzz"

# The corpus grows in the build folder; the checked-in seeds stay as they are.
corpus=$build/corpus-$target
mkdir -p "$corpus"
log=$build/fuzz-$target.log
if [ -n "${CORVANTA_FUZZ_RUNS:-}" ]; then
  limit=(-runs="$CORVANTA_FUZZ_RUNS"); bound="$CORVANTA_FUZZ_RUNS runs"
else
  limit=(-max_total_time="$seconds"); bound="$seconds s"
fi
status=0
"$build/fuzz/${target}_fuzz" "$corpus" "$seeds" "${limit[@]}" -max_len="$max_len" \
  -print_final_stats=1 -artifact_prefix="$build/" 2>"$log" || status=$?

grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::new_units_added' "$log" || true
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "fuzz: FINDING in $target (exit status $status), input saved under $build/"
  exit "$status"
fi
echo "fuzz: $target: no findings in $bound"
