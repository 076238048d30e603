#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz unless FUZZ_BUILD names another folder) and
# runs each of them for SECONDS, at most JOBS (default 4) at a time. Every run first replays
# the seed corpus of fuzz/corpus/TARGET; what a run finds goes to its working corpus in the
# build folder, a crash, leak or timeout to BUILD/fuzz-artifacts/TARGET/. Exit status 1 when any
# target failed; the figures of each run are printed at the end.
#   fuzz/run.sh SECONDS [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=(script_loader match_line var output_name index_update settings split journal)
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
[ $# -gt 0 ] && TARGETS=("$@")
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-4}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DSNIPEX_FUZZ=ON -DSNIPEX_TESTS=OFF -DSNIPEX_GUI=OFF -DSNIPEX_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${TARGETS[@]/%/_fuzzer}" >/dev/null

run_one() {  # run_one TARGET: its exit status goes to a file, as wait -n loses it
  local t=$1 work="$build/fuzz-corpus/$1" art="$build/fuzz-artifacts/$1/" status=0
  mkdir -p "$work" "$art"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/${t}_fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$art" "$work" "fuzz/corpus/$t" >"$build/fuzz-$t.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz-$t.status"
}

running=0
for t in "${TARGETS[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait

failed=()
for t in "${TARGETS[@]}"; do
  log="$build/fuzz-$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  corpus=$(ls "$build/fuzz-corpus/$t" | wc -l)
  printf '%-14s %10s executions  %-20s corpus %s\n' "$t" "${execs:-?}" "${cov:-?}" "$corpus"
  [ "$(cat "$build/fuzz-$t.status")" = 0 ] || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "fuzz: $t failed; its log is $build/fuzz-$t.log:" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$build/fuzz-$t.log" | head -20 >&2
  done
  exit 1
fi
