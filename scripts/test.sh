#!/usr/bin/env bash
# Set-up, build and the whole test suite (sanitizer build). Exit status is the suite's.
# The tests' environment (leak suppressions, a home and data folder of their own, no shader cache)
# lives in CMakePresets.json's test presets, so `ctest --preset test` gives the same result.
#   ZEL_TEST_PRESET=optimised-test ./scripts/test.sh   the same suite in the optimised build
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${ZEL_TEST_PRESET:-test}"
./scripts/setup.sh
cmake --preset "$preset" -G Ninja >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)" "$@"
