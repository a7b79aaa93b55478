#!/usr/bin/env bash
# Builds the size-optimised program that ships (in build/bench) and measures it on
# this machine against references run side by side: the copy out of KV299.EXE and
# the extraction of every entry against cat, the GIF decoder against giflib, the
# program's size, and the peak memory of whole installs. Prints a table; the status
# is 0 when every goal is met, 1 when one is not. Arguments go to the benchmark:
#
#   scripts/bench.sh [--runs N] [--rows selfx,extract,gif,size,memory,locks] [--keep]
#
# Its inputs, some 1.5 GB, are made in build/bench/work and removed at the end
# (--keep keeps them). Not part of the tests. The build is the preset bench; JOBS sets
# the number of build jobs (default: one a processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/jobs.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
exec build/bench/bench/kv_bench "$@"
