#!/usr/bin/env bash
# Measures every bike of the bike list with the ride tool on the flat test map and prints a
# Markdown table: 0-50 and 0-100 km/h, top speed, braking distance from 100 km/h, and the
# wheelie with the button held (fastest climb of the nose, time from lift-off to the fall) and
# ridden by the person-like rider (longest hold in 60 s).
# Usage: scripts/bike-table.sh [path to the zelvarra binary] (default build/release/app/zelvarra)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/release/app/zelvarra}"
[ -x "$bin" ] || { echo "no ride tool at $bin (build it first)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" HOME="$work/home"
mkdir -p "$XDG_DATA_HOME" "$HOME"
count=$(grep -c '"prefabGame"' assets/garage/GarageData.json)

ride() {  # bike script seconds out
  "$bin" --map MAP_TEST --bike "$1" --duration "$3" --script "$2" --telemetry "$4" >/dev/null
}
# Columns of the telemetry: 1 t, 2 x, 4 z, 5 speedKmh, 14 wheelieAngle, 16 crashed.
first_at() {  # file kmh -> time the speed first reaches kmh, or "-"
  awk -F, -v v="$2" 'NR > 1 && $5 >= v { print $1; found = 1; exit } END { if (!found) print "-" }' "$1"
}

echo "| bike | 0-50 km/h (s) | 0-100 km/h (s) | top (km/h) | brake from 100 (m) | held button: climb (°/s), lift to fall (s) | person-like rider: longest hold in 60 s (s) |"
echo "|---|---|---|---|---|---|---|"
for ((i = 0; i < count; i++)); do
  name=$(grep '"nomeMoto"' assets/garage/GarageData.json | sed -n "$((i + 1))p" | sed 's/.*"nomeMoto": *"\([^"]*\)".*/\1/')
  printf 't,throttle,steering,wheelie,revving\n0,1,0,0,0\n' >"$work/full.csv"
  ride "$i" "$work/full.csv" 60 "$work/full.tel"
  t50=$(first_at "$work/full.tel" 50)
  t100=$(first_at "$work/full.tel" 100)
  t30=$(first_at "$work/full.tel" 30)
  top=$(awk -F, 'NR > 1 && $5 > m { m = $5 } END { printf "%.0f", m }' "$work/full.tel")
  # Brake from 100 km/h, or from top speed when the bike never reaches it.
  from=100
  tb="$t100"
  if [ "$tb" = "-" ]; then
    from=$top
    tb=$(first_at "$work/full.tel" "$((top - 1))")
  fi
  printf 't,throttle,steering,wheelie,revving\n0,1,0,0,0\n%s,-1,0,0,0\n' "$tb" >"$work/brake.csv"
  ride "$i" "$work/brake.csv" "$(awk -v t="$tb" 'BEGIN { print t + 20 }')" "$work/brake.tel"
  dist=$(awk -F, -v tb="$tb" 'NR > 1 && $1 >= tb && !s { x = $2; z = $4; s = 1 }
    s && $5 <= 1 { printf "%.0f", sqrt(($2 - x)^2 + ($4 - z)^2); done = 1; exit } END { if (!done) print "-" }' "$work/brake.tel")
  [ "$from" != 100 ] && dist="$dist (from $from)"
  # The wheelie button held from 30 km/h.
  printf 't,throttle,steering,wheelie,revving\n0,1,0,0,0\n%s,1,0,1,0\n' "$t30" >"$work/lift.csv"
  ride "$i" "$work/lift.csv" "$(awk -v t="$t30" 'BEGIN { print t + 10 }')" "$work/lift.tel"
  climb=$(awk -F, 'NR > 2 && $14 > 5 && $14 < 60 { r = ($14 - p) / ($1 - pt); if (r > m) m = r }
    NR > 1 { if ($14 > 5 && !l) l = $1; if ($16 == 1 && !c) c = $1; p = $14; pt = $1 }
    END { printf "%.0f, %s", m, (l && c) ? sprintf("%.2f", c - l) : "no fall" }' "$work/lift.tel")
  "$bin" --map MAP_TEST --bike "$i" --duration 60 --autopilot person --telemetry "$work/person.tel" >/dev/null
  hold=$(awk -F, 'NR > 1 { if ($16 == 1) exit; h = $14 > 5 ? h + ($1 - pt) : 0; if (h > m) m = h; pt = $1 }
    NR == 1 { pt = 0 } END { printf "%.1f", m }' "$work/person.tel")
  echo "| $i $name | $t50 | $t100 | $top | $dist | $climb | $hold |"
done
