#!/usr/bin/env bash
# Builds everything and runs every test: the unit and in-process tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the tests of the sample
# release (KV299.EXE) in the size-optimised build that ships.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/release -j "$jobs"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" || status=1
ctest --test-dir build/release --output-on-failure -j "$jobs" -L release || status=1
exit $status
