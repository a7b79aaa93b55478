#!/usr/bin/env bash
# Builds everything and runs every test: the unit and in-process tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the tests of the sample
# release (KV299.EXE) in the size-optimised build that ships. The builds are the
# presets release and sanitize (CMakePresets.json); JOBS sets the number of jobs
# (default: one a processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/jobs.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"

# The sanitizer options are the sanitize test preset's.
status=0
ctest --preset sanitize -j "$jobs" || status=1
ctest --preset release -j "$jobs" || status=1
exit $status
