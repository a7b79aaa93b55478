#!/usr/bin/env bash
# Builds the setup program and the sample release, lays a fresh KV299.EXE into the
# sandbox folder and starts it there. Drive C: is the sandbox, so everything the
# wizard writes stays inside it. The sandbox is kept between runs, so that a second
# run can upgrade what the first installed; --fresh, anywhere among the arguments,
# empties it first. Other arguments go to the setup program (/NOLOGO). The build is
# the preset release in build/release, and only what the wizard needs (the setup
# program, kvpack, the stand-ins, KV299.EXE), not the tests; JOBS sets the number of
# build jobs (default: one a processor).
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=0
arguments=()
for argument in "$@"; do
  if [ "$argument" = "--fresh" ]; then
    fresh=1
  else
    arguments+=("$argument")
  fi
done
bash scripts/deps.sh
source scripts/jobs.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target kv_release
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
exec ./KV299.EXE "${arguments[@]}"
