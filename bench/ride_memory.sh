#!/bin/sh
# Peak resident set of a windowed ride in an offscreen GL context (Mesa's software renderer):
# samples the game's RSS every second and prints the peak, the peak after the first 10 s (the
# loading and the shader compiles of the first frames are over by then) and the last value, MiB.
# Usage: bench/ride_memory.sh [SECONDS (default 120)] [MAP (default 0)] [zelvarra binary]
# With the bench build present (build/bench/bench/bench_window) it also prints the floor: a bare
# window with a GL context on the same renderer, at the game's default window size.
set -eu
seconds=${1:-120}
map=${2:-0}
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${3:-$here/build/release/app/zelvarra}
[ -x "$bin" ] || { echo "no game binary at $bin (cmake --preset release && cmake --build --preset release)" >&2; exit 2; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true HOME="$home" XDG_DATA_HOME="$home/data" \
  "$bin" --map "$map" --autopilot wheelie --auto-reset 2 --duration "$seconds" >"$home/log" 2>&1 &
pid=$!
peak=0
settled=0
last=0
t=0
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || echo 0)
  [ -n "$rss" ] && [ "$rss" -gt 0 ] && last=$rss
  [ "$last" -gt "$peak" ] && peak=$last
  [ "$t" -ge 10 ] && [ "$last" -gt "$settled" ] && settled=$last
  [ -n "${ZEL_MEMORY_TRACE:-}" ] && echo "$t s: $last MiB"
  sleep 1
  t=$((t + 1))
done
wait "$pid" || { echo "the ride failed:" >&2; tail -5 "$home/log" >&2; exit 1; }
echo "map $map, $seconds s offscreen: peak $peak MiB, after 10 s at most $settled MiB, last $last MiB"
floor_bin=$here/build/bench/bench/bench_window
if [ -x "$floor_bin" ]; then
  floor=$(SDL_VIDEODRIVER=offscreen MESA_SHADER_CACHE_DISABLE=true HOME="$home" "$floor_bin" 2>/dev/null |
    sed -n 's/.*resident_MiB=\([0-9]*\).*/\1/p')
  [ -n "$floor" ] && echo "floor: a bare GL window drawing one triangle on the same renderer holds $floor MiB"
fi
