#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build/fuzz) and runs one of
# them for a given time:
#
#   scripts/fuzz.sh TARGET SECONDS [PROCESSES]
#
# TARGET is gif, package, state_file, key_script or dos_paths. The corpus grows in
# build/fuzz/corpus/TARGET (started from seeds the build makes); a crash, leak,
# timeout or sanitizer report is written to build/fuzz/findings/TARGET/ and ends the
# run with status 1. PROCESSES (default 1) fuzz side by side. Not part of the tests.
# The build is the preset fuzz; JOBS sets the number of build jobs (default: one a
# processor).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
targets="gif package state_file key_script dos_paths"
usage() {
  echo "usage: scripts/fuzz.sh TARGET SECONDS [PROCESSES]   (TARGET: ${targets// /, })" >&2
  exit 2
}
[ $# -ge 2 ] && [ $# -le 3 ] || usage
target=$1
seconds=$2
processes=${3:-1}
case " $targets " in *" $target "*) ;; *) echo "unknown target: $target" >&2; usage ;; esac
[[ $seconds =~ ^[0-9]+$ && $processes =~ ^[1-9][0-9]*$ ]] || usage

bash scripts/deps.sh
source scripts/jobs.sh
have_fuzzer() { command -v clang++ >/dev/null && [ -e "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; }
if ! have_fuzzer && [ "$(id -u)" -eq 0 ]; then
  echo "Installing: clang libclang-rt-14-dev"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev
fi
if ! have_fuzzer; then
  echo "libFuzzer needs clang and its runtime. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y clang libclang-rt-14-dev" >&2
  exit 1
fi

build=build/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "kv_fuzz_$target" kv_fuzz_seeds

case $target in
  gif) max_len=65536 ;;
  package) max_len=32768 ;;
  dos_paths) max_len=1024 ;;
  *) max_len=4096 ;;
esac
corpus=$root/$build/corpus/$target
findings=$root/$build/findings/$target
seeds=$root/$build/seeds
mkdir -p "$corpus" "$findings"
"$build/fuzz/kv_fuzz_seeds" "$seeds"
[ "$target" = gif ] && cp release/files/TOBREK.GIF "$seeds/gif/"

# The key-script target reads @FILE names relative to where it runs: an empty folder.
run=$root/$build/run/$target
rm -rf "$run"
mkdir -p "$run"
cd "$run"
options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
         -artifact_prefix="$findings/" -print_final_stats=1)
[ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
[ "$processes" -gt 1 ] && options+=(-fork="$processes")
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/$build/fuzz/kv_fuzz_$target" "${options[@]}" "$corpus" "$seeds/$target"
