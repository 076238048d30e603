#!/usr/bin/env bash
# The throughput benchmark: snipex-split, the same routing in mawk, and cp, side by side on
# generated logs (100 MB and 1 GB by default), several runs of each.
#
#   bench/throughput/run.sh [--runs N] [--sizes "100M 1G"] [--seed N] [--work DIR] [--build DIR]
#                           [--no-held]
#
# For each log size and tool it prints the median throughput, the median wall time and the
# largest peak resident memory, then snipex-split's throughput over mawk's, its wall time over
# cp's, and for each tool the time on the largest log over the time on the smallest. Last, unless
# --no-held, it splits the largest log with hold.scr, which keeps one output file open across
# the whole log, and tells what the output buffer cost per line beyond the file's own size.
#
# Every tool reads the same log and writes into an empty folder on the same file system:
# - snipex-split runs bench.scr with --disp=1 (the log is kept as NAME.bak and the rest takes
#   its place, so that every byte of the log is written once, to an output or to the rest, as
#   the other two write it); the log is a hard link to the generated one, made anew each run;
# - mawk runs bench.awk, which writes the same files and the rest as REST;
# - cp copies the log into its folder: every byte read and written once, the floor;
# - files copies snipex-split's output folder (cp -r): what making and filling the files that
#   the split makes costs by itself, whatever tool makes them.
# Each tool runs once untimed first, so that all of them find the log in the page cache; the
# timed runs take turns, tool after tool, each after a sync. Nothing is dropped from the page
# cache but the pages of the folders of finished runs. MB is 2^20 bytes. The first run of the smallest log also compares the outputs of
# snipex-split and mawk. The folders of finished runs are put aside and deleted at the end, so
# the work folder needs room for all of them: some 30 times the largest log.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=5
sizes="100M 1G"
seed=1
work=${TMPDIR:-/tmp}/snipex-throughput
build=$root/build-perf
held=1

usage() { sed -n '4,6p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --no-held) held=0; shift ;;
    *) usage ;;
  esac
done
[ "$runs" -ge 1 ] 2>/dev/null || usage

say() { printf '%s\n' "$*" >&2; }

install_mawk() {
  command -v mawk >/dev/null && return
  say "run.sh: installing mawk"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq mawk >/dev/null
}

build_tools() {
  say "run.sh: building the Release tools in $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPEX_GUI=OFF >/dev/null
  cmake --build "$build" --target snipex-split snipex-loggen snipex-measure >/dev/null
  split=$build/cli/snipex-split
  loggen=$build/bench/log_generator/snipex-loggen
  measure=$build/bench/throughput/snipex-measure
}

# The log of one size, made once per seed and size and kept in the work folder.
log_of() {
  local size=$1 log=$work/logs/L$1.LOG
  if [ ! -f "$log" ] || [ "$(cat "$log.made" 2>/dev/null)" != "$seed $size" ]; then
    say "run.sh: generating a log of $size (seed $seed)"
    mkdir -p "$work/logs"
    "$loggen" --seed "$seed" --size "$size" "$log"
    echo "$seed $size" >"$log.made"
  fi
  printf '%s\n' "$log"
}

# A folder of an earlier run is put aside, not deleted, until the end: on ext4 each file made
# while many files were deleted in the last few minutes costs a search past their inodes, and
# every run would pay for the files of the one before it. Its pages are dropped from the page
# cache once they are on disk (see forget_put_aside), or a full page cache would make the
# next runs reclaim pages as they write.
put_aside=()
fresh_dir() {
  if [ -e "$1" ]; then
    mkdir -p "$work/trash"
    put_aside+=("$(mktemp -u "$work/trash/run.XXXXXXXX")")
    mv "$1" "${put_aside[-1]}"
  fi
  mkdir -p "$1"
}

forget_put_aside() {
  [ ${#put_aside[@]} -eq 0 ] && return
  python3 - "${put_aside[@]}" <<'EOF'
import os, sys
for folder in sys.argv[1:]:
    for place, _, names in os.walk(folder):
        for name in names:
            fd = os.open(os.path.join(place, name), os.O_RDONLY)
            try:
                if os.fstat(fd).st_nlink == 1:  # not the log, which snipex-split's folder links
                    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
            finally:
                os.close(fd)
EOF
  put_aside=()
}

# run_tool TOOL LOG RESULT_FILE: one run into empty folders, measured. What earlier runs left
# unwritten goes to the disk first, so that no tool is held up by writing it out.
run_tool() {
  local tool=$1 log=$2 result=$3 dir=$work/run/$1 name
  name=$(basename "$log")
  fresh_dir "$dir/out"
  if [ "$tool" = snipex ]; then
    fresh_dir "$dir/log"
    ln "$log" "$dir/log/$name"
  fi
  sync
  forget_put_aside
  case $tool in
    snipex)
      SNIPEX_PREFIX=$work/prefix "$measure" "$result" "$split" -q -y --disp=1 \
        --script="$here/bench.scr" --out-dir="$dir/out" "$dir/log/$name"
      ;;
    mawk) "$measure" "$result" mawk -v out="$dir/out" -f "$here/bench.awk" "$log" ;;
    cp) "$measure" "$result" cp "$log" "$dir/out/" ;;
    files) "$measure" "$result" cp -r "$work/run/snipex/out" "$dir/out/" ;;
  esac
}

# Where the two may differ: UPDATE merges index files (and keeps BOARDS.BAK) and LOCATE moves
# the session heading (see README.md); everything else, the rest included, must be the same.
compare_outputs() {
  local sn=$work/run/snipex mk=$work/run/mawk files documented other
  files=$(find "$mk/out" -type f ! -name REST | wc -l)
  diff -rq "$sn/out" "$mk/out" >"$work/differences.txt" || true
  cmp -s "$mk/out/REST" "$sn/log/$(basename "$1")" || echo "the rest differs" >>"$work/differences.txt"
  documented=$(grep -c -E '^Files .*\.(SES|IDX) and .* differ$' "$work/differences.txt" || true)
  other=$(grep -v -E -e '^Files .*\.(SES|IDX) and .* differ$' -e '^Only in .*: (REST|BOARDS\.BAK)$' \
    "$work/differences.txt" | tee "$work/unexpected.txt" | wc -l || true)
  [ "$other" -gt 0 ] && head -n 5 "$work/unexpected.txt" | sed 's/^/run.sh: /' >&2
  say "run.sh: snipex-split and mawk: $((files - documented)) of $files files the same," \
    "$documented differ where documented (.SES headings moved by LOCATE, .IDX merged by UPDATE)," \
    "$other other differences"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_of() { awk -v c="$2" '{ print $c }' "$1"; }
largest() { sort -g | tail -n 1; }

tools="snipex mawk cp files"
label() {
  case $1 in
    snipex) echo snipex-split ;;
    files) echo "files (cp -r)" ;;
    *) echo "$1" ;;
  esac
}
declare -A wall rss

measure_size() {
  local size=$1 log bytes lines result tool r order
  log=$(log_of "$size")
  bytes=$(stat -c %s "$log")
  lines=$(wc -l <"$log")
  say "run.sh: $size: warming up"
  for tool in $tools; do run_tool "$tool" "$log" "$work/warmup.txt" >/dev/null; done
  [ "$size" = "$first_size" ] && compare_outputs "$log"
  for tool in $tools; do : >"$work/result-$size-$tool.txt"; done
  order=$tools
  for r in $(seq "$runs"); do
    say "run.sh: $size: run $r of $runs"
    for tool in $order; do run_tool "$tool" "$log" "$work/result-$size-$tool.txt"; done
    order="${order#* } ${order%% *}"  # the next round starts with the next tool
  done
  printf '\nlog %s: %d bytes, %d lines; %d runs of each tool (median wall time, largest peak RSS)\n' \
    "$size" "$bytes" "$lines" "$runs"
  printf '  %-14s %10s %10s %14s\n' tool "MB/s" "wall s" "peak RSS MB"
  for tool in $tools; do
    result=$work/result-$size-$tool.txt
    if awk '$3 != 0 { bad = 1 } END { exit !bad }' "$result"; then say "run.sh: $tool failed on $size"; exit 1; fi
    wall[$size,$tool]=$(column_of "$result" 1 | median)
    rss[$size,$tool]=$(column_of "$result" 2 | largest)
    awk -v t="$(label "$tool")" -v b="$bytes" -v w="${wall[$size,$tool]}" -v k="${rss[$size,$tool]}" \
      'BEGIN { printf "  %-14s %10.1f %10.3f %14.1f\n", t, b / 1048576 / w, w, k / 1024 }'
  done
  awk -v s="${wall[$size,snipex]}" -v m="${wall[$size,mawk]}" -v c="${wall[$size,cp]}" \
    -v f="${wall[$size,files]}" 'BEGIN {
    printf "  snipex-split throughput / mawk throughput: %6.2f  (target at least 2)\n", m / s
    printf "  snipex-split wall time / cp wall time:      %6.2f  (target at most 6)\n", s / c
    printf "  files (its output files alone) / cp:        %6.2f\n", f / c }'
}

held_output() {
  local size=$1 log dir=$work/run/held result=$work/result-held.txt name out_bytes out_lines
  log=$(log_of "$size")
  name=$(basename "$log")
  say "run.sh: $size: one output held open (hold.scr)"
  fresh_dir "$dir/out"
  fresh_dir "$dir/log"
  ln "$log" "$dir/log/$name"
  : >"$result"
  SNIPEX_PREFIX=$work/prefix "$measure" "$result" "$split" -q --script="$here/hold.scr" \
    --out-dir="$dir/out" "$dir/log/$name"
  out_bytes=$(stat -c %s "$dir/out/ALL.TXT")
  out_lines=$(wc -l <"$dir/out/ALL.TXT")
  awk -v k="$(column_of "$result" 2)" -v b="$out_bytes" -v n="$out_lines" -v w="$(column_of "$result" 1)" \
    -v size="$size" 'BEGIN {
    printf "\none output held open across the log of %s (hold.scr): %.1f s\n", size, w
    printf "  output file %d bytes, %d lines; peak RSS %.1f MB\n", b, n, k / 1024
    printf "  peak RSS beyond the file size: %.2f bytes per line  (target at most 16)\n", (k * 1024 - b) / n }'
}

install_mawk
build_tools
mkdir -p "$work"
rm -rf "$work/trash"  # left by a run that was stopped
first_size=${sizes%% *}
last_size=${sizes##* }
for size in $sizes; do measure_size "$size"; done

if [ "$first_size" != "$last_size" ]; then
  printf '\ntime on the %s log / time on the %s log:\n' "$last_size" "$first_size"
  for tool in $tools; do
    awk -v t="$(label "$tool")" -v a="${wall[$last_size,$tool]}" -v b="${wall[$first_size,$tool]}" \
      'BEGIN { printf "  %-14s %6.2f%s\n", t, a / b, t == "snipex-split" ? "  (target at most 10.5)" : "" }'
  done
fi
awk -v k="${rss[$last_size,snipex]}" -v s="$last_size" \
  'BEGIN { printf "snipex-split peak RSS on the %s log: %.1f MB  (target under 16)\n", s, k / 1024 }'
[ "$held" -eq 1 ] && held_output "$last_size"
say "run.sh: deleting the folders of the runs"
rm -rf "$work/run" "$work/trash"
