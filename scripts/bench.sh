#!/usr/bin/env bash
# Builds the size-optimised program that ships (in build/bench) and measures it on
# this machine against references run side by side: the copy out of KV299.EXE and
# the extraction of every entry against cat, the GIF decoder against giflib, the
# program's size, the peak memory of whole installs and what the drive lock adds to
# them, and whole installs on the disk with their flushes against a bare install that
# makes the same ones (and without them, for what they cost). Prints a table; the status
# is 0 when every goal is met, 1 when one is not. Arguments go to the benchmark:
#
#   scripts/bench.sh [--runs N] [--rows selfx,extract,gif,size,memory,locks,entries,flush] [--keep]
#
# Its inputs, some 2 GB, are made in build/bench/work and removed at the end
# (--keep keeps them). Not part of the tests. The build is the preset bench; JOBS sets
# the number of build jobs (default: one a processor).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/jobs.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"
exec build/bench/bench/kv_bench "$@"
