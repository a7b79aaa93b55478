#!/usr/bin/env bash
# Builds the setup program and the sample release, lays KV299.EXE into a fresh
# sandbox folder and starts it there. Drive C: is the sandbox, so everything the
# wizard writes stays inside it. Extra arguments go to the setup program (/NOLOGO).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
cmake --build build/release -j "$(nproc)"
sandbox=${KV_SANDBOX:-$PWD/sandbox}
rm -rf "$sandbox"
mkdir -p "$sandbox"
cp build/release/release/KV299.EXE "$sandbox/"
chmod +x "$sandbox/KV299.EXE"
cd "$sandbox"
echo "Sandbox: $sandbox (drive C:)"
echo "The page flow is not built yet: the welcome page is as far as the wizard goes; Ctrl-C ends it."
sleep 2
export KV_DRIVES="C=$sandbox"
exec ./KV299.EXE "$@"
