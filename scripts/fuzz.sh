#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build/fuzz) and runs one or more
# of them side by side for a given time:
#
#   scripts/fuzz.sh TARGET... SECONDS     (or: scripts/fuzz.sh all SECONDS)
#
# Each target has its own corpus in build/fuzz/corpus/TARGET (started from seeds the
# build makes), its own log build/fuzz/logs/TARGET.log and its own empty folder to run
# in; a crash, leak, timeout or sanitizer report is written to build/fuzz/findings/TARGET/.
# At most FUZZ_PARALLEL targets (default 8) run at once, one process each; the rest
# wait for a free place. At the end a table says per target the runs, the seconds, the
# coverage, the corpus size and whether anything was found; the status is 1 when
# anything was. FORK=N runs each target as N processes (libFuzzer -fork) instead.
# Not part of the tests. The build is the preset fuzz; JOBS sets the number of build
# jobs (default: one a processor).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
all_targets="gif package state_file key_script dos_paths installation_checks resume manifest drive_map dos_files answer_file"
usage() {
  echo "usage: scripts/fuzz.sh TARGET... SECONDS   (TARGET: all, ${all_targets// /, })" >&2
  exit 2
}
[ $# -ge 2 ] || usage
seconds=${!#}
targets=()
for target in "${@:1:$#-1}"; do
  if [ "$target" = all ]; then
    read -r -a targets <<<"$all_targets"
    continue
  fi
  case " $all_targets " in *" $target "*) ;; *) echo "unknown target: $target" >&2; usage ;; esac
  case " ${targets[*]-} " in *" $target "*) ;; *) targets+=("$target") ;; esac
done
parallel=${FUZZ_PARALLEL:-8}
fork=${FORK:-1}
[[ $seconds =~ ^[0-9]+$ && $parallel =~ ^[1-9][0-9]*$ && $fork =~ ^[1-9][0-9]*$ ]] || usage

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
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]/#/kv_fuzz_}" kv_fuzz_seeds

seeds=$root/$build/seeds
"$build/fuzz/kv_fuzz_seeds" "$seeds"
cp release/files/TOBREK.GIF "$seeds/gif/"

max_len_of() {
  case $1 in
    gif) echo 65536 ;;
    package) echo 32768 ;;
    dos_paths | drive_map) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target's run, its output into its log. Targets that read files by relative names
# run in an empty folder of their own.
run_target() {
  local target=$1 corpus=$root/$build/corpus/$1 findings=$root/$build/findings/$1 run=$root/$build/run/$1
  local log=$root/$build/logs/$1.log
  rm -rf "$run"
  mkdir -p "$corpus" "$findings" "$run" "$(dirname "$log")"
  local options=(-max_total_time="$seconds" -max_len="$(max_len_of "$target")" -timeout=10 -rss_limit_mb=2048
                 -artifact_prefix="$findings/" -print_final_stats=1)
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  [ "$fork" -gt 1 ] && options+=(-fork="$fork")
  local status=0
  (cd "$run" && exec "$root/$build/fuzz/kv_fuzz_$target" "${options[@]}" "$corpus" "$seeds/$target") >"$log" 2>&1 ||
    status=$?
  echo "$status" >"$run/status"
}

echo "Fuzzing ${targets[*]} for $seconds s each, $parallel at once; logs in $build/logs/"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  echo "  started $target ($(date -u +%H:%M:%S))"
  run_target "$target" &
done
wait

# The figures of each run, from libFuzzer's final statistics and last status line.
found_any=0
printf '\n%-20s %12s %9s %8s %9s %8s %8s  %s\n' target runs execs/s seconds coverage features corpus found
for target in "${targets[@]}"; do
  log=$root/$build/logs/$target.log
  status=$(cat "$root/$build/run/$target/status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -1 || true)
  coverage=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  elapsed=$(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 | awk '{print $5}' || true)
  corpus=$(find "$root/$build/corpus/$target" -type f | wc -l)
  found=$(find "$root/$build/findings/$target" -type f | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    verdict="FOUND (status $status; $found file(s) in $build/findings/$target/)"
    found_any=1
  else
    verdict=nothing
  fi
  printf '%-20s %12s %9s %8s %9s %8s %8s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "${elapsed:-?}" \
    "${coverage:-?}" "${features:-?}" "$corpus" "$verdict"
done
exit "$found_any"
