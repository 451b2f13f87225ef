#!/usr/bin/env bash
# Set-up, optimised build, and the game. Arguments go to zelvarra (see zelvarra --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release -G Ninja >/dev/null
cmake --build --preset release -j "$(nproc)"
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running headless."
  args=(--headless "${args[@]}")
fi
exec ./build/release/app/zelvarra "${args[@]}"
