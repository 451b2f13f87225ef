#!/usr/bin/env bash
# Builds the libFuzzer targets of the network decoders (clang) and runs each one.
#   scripts/fuzz.sh            3 s each (what the test suite runs)
#   scripts/fuzz.sh 60         60 s each
#   scripts/fuzz.sh runs=10000000   ten million inputs each
set -euo pipefail
cd "$(dirname "$0")/.."
limit="${1:-3}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${ZEL_FUZZ_JOBS:-$(nproc)}" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for f in build/fuzz/fuzz/fuzz_*; do
  name="$(basename "$f")"
  mkdir -p "$work/$name"
  if [[ "$limit" == runs=* ]]; then arg="-runs=${limit#runs=}"; else arg="-max_total_time=$limit"; fi
  start=$(date +%s.%N)
  mkdir -p build/fuzz/artifacts
  "$f" "$arg" -artifact_prefix=build/fuzz/artifacts/ -max_len=4096 -rss_limit_mb=4096 -print_final_stats=1 "$work/$name" >"$work/$name.log" 2>&1 || {
    cat "$work/$name.log"; echo "FUZZ FAILURE: $name"; exit 1; }
  end=$(date +%s.%N)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || echo "?")
  printf '%-16s %12s runs in %6.1f s\n' "$name" "$runs" "$(echo "$end - $start" | bc)"
done
