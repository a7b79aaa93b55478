#!/usr/bin/env bash
# Builds the setup program and the sample release, lays a fresh KV299.EXE into the
# sandbox folder and starts it there. Drive C: is the sandbox, so everything the
# wizard writes stays inside it. The sandbox is kept between runs, so that a second
# run can upgrade what the first installed; --fresh empties it first. Other
# arguments go to the setup program (/NOLOGO). The build is the preset release in
# build/release; JOBS sets the number of build jobs (default: one a processor).
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=0
if [ "${1:-}" = "--fresh" ]; then
  fresh=1
  shift
fi
bash scripts/deps.sh
source scripts/jobs.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
sandbox=${KV_SANDBOX:-$PWD/sandbox}
if [ "$fresh" = 1 ]; then rm -rf "$sandbox"; fi
mkdir -p "$sandbox"
cp build/release/release/KV299.EXE "$sandbox/"
chmod +x "$sandbox/KV299.EXE"
cd "$sandbox"
echo "Sandbox: $sandbox (drive C:)"
if [ -d "$sandbox/KV" ]; then
  echo "It holds an installation in C:\\KV: install into C:\\KV again to try the upgrade."
fi
sleep 1
export KV_DRIVES="C=$sandbox"
exec ./KV299.EXE "$@"
