#!/usr/bin/env bash
# Set-up, build and the whole test suite (sanitizer build). Exit status is the suite's.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset test -G Ninja >/dev/null
cmake --build --preset test -j "$(nproc)"
# Tests never touch the user's data folders or a real sound card.
export XDG_DATA_HOME="$(mktemp -d)" HOME_FOR_TESTS="$(mktemp -d)" MESA_SHADER_CACHE_DISABLE=true
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --preset test -j "$(nproc)" "$@"
