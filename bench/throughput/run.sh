#!/usr/bin/env bash
# The throughput benchmark: snipex-split beside the same routing in mawk, a router written by
# hand for the benchmark's scripts, and the floor, on generated logs of several kinds (100 MB
# and 1 GB by default; the messages kind 9 MB), several runs of each.
#
#   bench/throughput/run.sh [--runs N] [--sizes "100M 1G"] [--kinds "archive lists ..."] [--seed N]
#                           [--message-sizes "9M"] [--work DIR] [--build DIR] [--jobs N]
#                           [--no-counts] [--no-held]
#
# For each kind of log, log size and tool it prints the median throughput, the median wall time
# and the largest peak resident memory, and the floor; then snipex-split's throughput over
# mawk's and its wall time over the router's and over the floor; and for each tool the time on
# the largest log over the time on the smallest. Then, unless --no-counts, the system calls
# per UPDATE and per OPEN of a kept file (counted with strace by syscall_count_test), the
# instructions per log line of snipex-split and the router (callgrind, on a log of 10 MB of
# each kind, the messages kind's of its smallest size) and, with the messages kind, the system
# calls per new output of both (strace -c -f of one run on its smallest log). Last, unless
# --no-held, it splits the largest log of the first kind with hold.scr, which keeps one output
# file open across the whole log, and tells what the output buffer cost per line beyond the
# file's own size.
#
# The kinds (--kinds takes any of them, in the order given; all five by default, which with
# --sizes 100M take some 11 minutes on the project's machine):
# - archive: logs of an evening session every day or two, 3 to 10 boards read, split with
#   bench.scr into thousands of files;
# - lists: the board list at every session and a few followed boards read, split with
#   lists.scr into 11 files with an index update every 30 KB;
# - steady: as lists, but every board list the same text, split with steady.scr (lists.scr's
#   blocks and five more) into 13 files: from the second update on, each rewrites the index,
#   and its backup, to the bytes they held;
# - words: the archive logs split with words.scr, bench.scr after two blocks that look for a
#   word anywhere in the line (words that never occur), which every line is offered to;
# - messages: logs of some 100,000 one-line messages in 9 MB, split with messages.scr into a
#   file per message (--message-sizes, not --sizes, gives their sizes).
#
# Every tool reads the same log and writes into an empty folder on the same file system:
# - snipex-split runs the kind's script with --disp=1 (the log is kept as NAME.bak and the rest
#   takes its place, so that every byte of the log is written once, to an output or to the
#   rest, as the others write it); the log is a hard link to the generated one, made anew;
# - mawk runs the kind's awk program, which writes the same files and the rest as REST;
# - router runs snipex-router, which writes the same files as snipex-split, byte for byte, and
#   the rest into a folder of its own;
# - cp copies the log into its folder: every byte read and written once;
# - files copies snipex-split's output folder (cp -r): what making and filling the files that
#   the split makes costs by itself, whatever tool makes them.
# The floor is cp and files together: what the split must do on this machine, reading the log
# and making and filling its files (without the index rewrites that the split and the router
# both make).
# Each tool runs once untimed first, so that all of them find the log in the page cache; the
# timed runs take turns, tool after tool, each after a sync. Nothing is dropped from the page
# cache but the pages of the folders of finished runs. MB is 2^20 bytes. The first run of the
# smallest log of each kind also compares the outputs of snipex-split with mawk's and the
# router's. The folders of finished runs are put aside and deleted at the end, their files
# emptied once their kind is done, so the work folder needs room for the runs of one kind at a
# time: some 35 times its largest log, and for the messages kind 25 folders of a file per
# message (some 10 GB and 2.5 million files at 9 MB, each small file taking a block of its own).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=5
sizes="100M 1G"
kinds="archive lists steady words messages"
message_sizes="9M"
seed=1
work=${TMPDIR:-/tmp}/snipex-throughput
build=$root/build-perf
jobs=8  # of the build, which a shared machine may want fewer of
counts=1
held=1
count_size=10M  # the logs that callgrind runs on

usage() { sed -n '6,8p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --kinds) kinds=$2; shift 2 ;;
    --message-sizes) message_sizes=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-counts) counts=0; shift ;;
    --no-held) held=0; shift ;;
    *) usage ;;
  esac
done
[ "$runs" -ge 1 ] 2>/dev/null || usage
for kind in $kinds; do
  case $kind in archive|lists|steady|words|messages) ;; *) usage ;; esac
done

say() { printf '%s\n' "$*" >&2; }

install_package() {  # install_package COMMAND PACKAGE
  command -v "$1" >/dev/null && return
  say "run.sh: installing $2"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$2" >/dev/null
}

build_tools() {
  local targets="snipex-split snipex-loggen snipex-measure snipex-router"
  [ "$counts" -eq 1 ] && targets="$targets syscall_count_test"
  say "run.sh: building the Release tools in $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPEX_GUI=OFF >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$build" -j "$jobs" --target $targets >/dev/null
  split=$build/cli/snipex-split
  loggen=$build/bench/log_generator/snipex-loggen
  measure=$build/bench/throughput/snipex-measure
  router=$build/bench/router/snipex-router
}

# Each kind is split by a script of its own, routed by the router's route of that name, on
# the logs that snipex-loggen writes of its kind of log (words: the archive logs).
script_of() { case $1 in archive) echo bench ;; *) echo "$1" ;; esac; }
log_kind_of() { case $1 in words) echo archive ;; *) echo "$1" ;; esac; }
letter_of() { case $1 in archive) echo L ;; lists) echo U ;; steady) echo S ;; messages) echo M ;; esac; }
sizes_of() { if [ "$1" = messages ]; then echo "$message_sizes"; else echo "$sizes"; fi; }
first_size_of() { local s; s=$(sizes_of "$1"); echo "${s%% *}"; }
last_size_of() { local s; s=$(sizes_of "$1"); echo "${s##* }"; }

# The log of one kind and size, made once per seed, kind and size and kept in the work folder.
log_of() {
  local kind size=$2 log
  kind=$(log_kind_of "$1")
  log=$work/logs/$(letter_of "$kind")$size.LOG
  if [ ! -f "$log" ] || [ "$(cat "$log.made" 2>/dev/null)" != "$seed $size $kind" ]; then
    say "run.sh: generating a log of the $kind kind of $size (seed $seed)"
    mkdir -p "$work/logs"
    "$loggen" --seed "$seed" --size "$size" --kind "$kind" "$log"
    echo "$seed $size $kind" >"$log.made"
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

# Once a kind is done, the files of its runs put aside are emptied, not deleted: their blocks
# come back, so that the work folder needs room for one kind's runs at a time, and their
# inodes stay in use until the end, so that no later run pays for a search past them.
empty_put_aside() {
  [ -d "$work/trash" ] || return 0
  python3 - "$work/trash" <<'EOF'
import os, sys
for place, _, names in os.walk(sys.argv[1]):
    for name in names:
        path = os.path.join(place, name)
        info = os.lstat(path)
        if info.st_nlink == 1 and info.st_size > 0:  # never the log, which snipex-split's folder links
            os.truncate(path, 0)
EOF
  sync
}

# run_tool TOOL KIND LOG RESULT_FILE: one run into empty folders, measured. What earlier runs
# left unwritten goes to the disk first, so that no tool is held up by writing it out.
run_tool() {
  local tool=$1 kind=$2 log=$3 result=$4 dir=$work/run/$1 name script
  name=$(basename "$log")
  script=$(script_of "$kind")
  fresh_dir "$dir/out"
  if [ "$tool" = snipex ] || [ "$tool" = router ]; then
    fresh_dir "$dir/log"
  fi
  [ "$tool" = snipex ] && ln "$log" "$dir/log/$name"
  sync
  forget_put_aside
  case $tool in
    snipex)
      SNIPEX_PREFIX=$work/prefix "$measure" "$result" "$split" -q -y --disp=1 \
        --script="$here/$script.scr" --out-dir="$dir/out" "$dir/log/$name"
      ;;
    mawk) "$measure" "$result" mawk -v out="$dir/out" -f "$here/$script.awk" "$log" ;;
    router)
      "$measure" "$result" "$router" --route "$script" --out-dir "$dir/out" --rest "$dir/log/$name" "$log"
      ;;
    cp) "$measure" "$result" cp "$log" "$dir/out/" ;;
    files) "$measure" "$result" cp -r "$work/run/snipex/out" "$dir/out/" ;;
  esac
}

# Where snipex-split and mawk may differ: UPDATE merges index files (and keeps BOARDS.BAK) and
# LOCATE moves the session heading (see README.md); everything else, the rest included, must
# be the same. The router must write exactly what the split writes. The split's journal of the
# run (.snipex-journal.*, for --undo) is its own and left out.
compare_outputs() {
  local log=$1 sn=$work/run/snipex mk=$work/run/mawk rt=$work/run/router files documented other name
  name=$(basename "$log")
  files=$(find "$mk/out" -type f ! -name REST | wc -l)
  diff -rq -x '.snipex-*' "$sn/out" "$mk/out" >"$work/differences.txt" || true
  cmp -s "$mk/out/REST" "$sn/log/$name" || echo "the rest differs" >>"$work/differences.txt"
  documented=$(grep -c -E '^Files .*\.(SES|IDX) and .* differ$' "$work/differences.txt" || true)
  other=$(grep -v -E -e '^Files .*\.(SES|IDX) and .* differ$' -e '^Only in .*: (REST|BOARDS\.BAK)$' \
    "$work/differences.txt" | tee "$work/unexpected.txt" | wc -l || true)
  [ "$other" -gt 0 ] && head -n 5 "$work/unexpected.txt" | sed 's/^/run.sh: /' >&2
  say "run.sh: snipex-split and mawk: $((files - documented)) of $files files the same," \
    "$documented differ where documented (.SES headings moved by LOCATE, .IDX merged by UPDATE)," \
    "$other other differences"
  if ! diff -rq -x '.snipex-*' "$sn/out" "$rt/out" >"$work/router-differences.txt" || ! cmp -s "$sn/log/$name" "$rt/log/$name"; then
    head -n 5 "$work/router-differences.txt" | sed 's/^/run.sh: /' >&2
    say "run.sh: the router's outputs are not those of snipex-split"
    exit 1
  fi
  say "run.sh: snipex-split and the router: all $(find "$sn/out" -type f ! -name '.snipex-*' | wc -l) files and the rest the same"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_of() { awk -v c="$2" '{ print $c }' "$1"; }
largest() { sort -g | tail -n 1; }

tools="snipex mawk router cp files"
label() {
  case $1 in
    snipex) echo snipex-split ;;
    files) echo "files (cp -r)" ;;
    *) echo "$1" ;;
  esac
}
declare -A wall rss

print_row() {  # print_row LABEL BYTES WALL RSS_KB
  awk -v t="$1" -v b="$2" -v w="$3" -v k="$4" \
    'BEGIN { printf "  %-14s %10.1f %10.3f %14s\n", t, b / 1048576 / w, w, k == "" ? "" : sprintf("%.1f", k / 1024) }'
}

measure_size() {
  local kind=$1 size=$2 log bytes lines result tool r order key
  log=$(log_of "$kind" "$size")
  bytes=$(stat -c %s "$log")
  lines=$(wc -l <"$log")
  say "run.sh: $kind $size: warming up"
  for tool in $tools; do run_tool "$tool" "$kind" "$log" "$work/warmup.txt" >/dev/null; done
  [ "$size" = "$(first_size_of "$kind")" ] && compare_outputs "$log"
  for tool in $tools; do : >"$work/result-$kind-$size-$tool.txt"; done
  order=$tools
  for r in $(seq "$runs"); do
    say "run.sh: $kind $size: run $r of $runs"
    for tool in $order; do run_tool "$tool" "$kind" "$log" "$work/result-$kind-$size-$tool.txt"; done
    order="${order#* } ${order%% *}"  # the next round starts with the next tool
  done
  printf '\n%s log %s (%s): %d bytes, %d lines; %d runs of each tool (median wall time, largest peak RSS)\n' \
    "$kind" "$size" "$(script_of "$kind").scr" "$bytes" "$lines" "$runs"
  printf '  %-14s %10s %10s %14s\n' tool "MB/s" "wall s" "peak RSS MB"
  for tool in $tools; do
    result=$work/result-$kind-$size-$tool.txt
    if awk '$3 != 0 { bad = 1 } END { exit !bad }' "$result"; then say "run.sh: $tool failed on $kind $size"; exit 1; fi
    key=$kind,$size,$tool
    wall[$key]=$(column_of "$result" 1 | median)
    rss[$key]=$(column_of "$result" 2 | largest)
    print_row "$(label "$tool")" "$bytes" "${wall[$key]}" "${rss[$key]}"
  done
  key=$kind,$size
  wall[$key,floor]=$(awk -v c="${wall[$key,cp]}" -v f="${wall[$key,files]}" 'BEGIN { print c + f }')
  print_row floor "$bytes" "${wall[$key,floor]}" ""
  # A file per message is the kernel's work more than the program's: its own target.
  local over_mawk=10
  [ "$kind" = messages ] && over_mawk=1.25
  awk -v s="${wall[$key,snipex]}" -v m="${wall[$key,mawk]}" -v r="${wall[$key,router]}" -v c="${wall[$key,cp]}" \
    -v f="${wall[$key,files]}" -v fl="${wall[$key,floor]}" -v t="$over_mawk" 'BEGIN {
    printf "  snipex-split throughput / mawk throughput: %6.2f  (target at least %s)\n", m / s, t
    printf "  snipex-split wall time / router wall time:  %6.2f  (target at most 1.5)\n", s / r
    printf "  snipex-split wall time / floor wall time:   %6.2f\n", s / fl
    printf "  snipex-split wall time / cp wall time:      %6.2f\n", s / c
    printf "  files (its output files alone) / cp:        %6.2f\n", f / c }'
}

linearity() {
  local kind=$1 tool first_size last_size
  first_size=$(first_size_of "$kind")
  last_size=$(last_size_of "$kind")
  printf '\n%s logs: time on the %s log / time on the %s log:\n' "$kind" "$last_size" "$first_size"
  for tool in $tools; do
    awk -v t="$(label "$tool")" -v a="${wall[$kind,$last_size,$tool]}" -v b="${wall[$kind,$first_size,$tool]}" \
      -v target="$([ "$first_size $last_size" = "100M 1G" ] && echo 1)" \
      'BEGIN { printf "  %-14s %6.2f%s\n", t, a / b, t == "snipex-split" && target ? "  (target at most 10.5)" : "" }'
  done
}

# The system calls per UPDATE and per OPEN of a kept file, as the test counts them.
syscall_counts() {
  printf '\nsystem calls of snipex-split (strace, syscall_count_test on a log of 20 sessions of the lists kind):\n'
  "$build/bench/throughput/syscall_count_test" 2>&1 | grep -A 1 '^system calls' | grep -v '^--$' | sed 's/^/  /'
}

# Instructions per log line, counted by callgrind on a log of count_size of each kind (of the
# smallest size of the messages kind, whose logs of 10 MB would make 110,000 files).
instructions_per_line() {
  local kind log lines dir=$work/run/callgrind name script tool out ir size
  printf '\ninstructions per log line (callgrind, logs of %s%s):\n' "$count_size" \
    "$(case " $kinds " in *" messages "*) echo ", the messages kind's of $(first_size_of messages)" ;; esac)"
  for kind in $kinds; do
    size=$count_size
    [ "$kind" = messages ] && size=$(first_size_of messages)
    log=$(log_of "$kind" "$size")
    name=$(basename "$log")
    script=$(script_of "$kind")
    lines=$(wc -l <"$log")
    for tool in snipex router; do
      fresh_dir "$dir/out"
      fresh_dir "$dir/log"
      out=$dir/callgrind.out
      if [ "$tool" = snipex ]; then
        ln "$log" "$dir/log/$name"
        SNIPEX_PREFIX=$work/prefix valgrind -q --tool=callgrind --callgrind-out-file="$out" "$split" -q -y \
          --disp=1 --script="$here/$script.scr" --out-dir="$dir/out" "$dir/log/$name"
      else
        valgrind -q --tool=callgrind --callgrind-out-file="$out" "$router" --route "$script" \
          --out-dir "$dir/out" --rest "$dir/log/$name" "$log"
      fi
      ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$out")
      awk -v t="$(label "$tool")" -v k="$kind" -v i="$ir" -v n="$lines" \
        'BEGIN { printf "  %-14s %-8s %8.0f\n", t, k, i / n }'
    done
  done
}

# The system calls per new output file, on the smallest log of the messages kind: every call
# of one run (strace -c -f) over the files it made, for snipex-split and the router; the
# allocator's brk, mmap and munmap, which follow the heap and not the work, are left out, as
# syscall_count_test leaves them out.
calls_per_output() {
  local kind=messages size log name dir=$work/run/strace tool outputs summary
  size=$(first_size_of "$kind")
  log=$(log_of "$kind" "$size")
  name=$(basename "$log")
  printf '\nsystem calls per new output (strace -c -f, the %s log of %s, brk, mmap and munmap left out):\n' "$kind" "$size"
  for tool in snipex router; do
    fresh_dir "$dir/out"
    fresh_dir "$dir/log"
    summary=$dir/strace-$tool.txt
    if [ "$tool" = snipex ]; then
      ln "$log" "$dir/log/$name"
      SNIPEX_PREFIX=$work/prefix strace -f -c -o "$summary" "$split" -q -y --disp=1 \
        --script="$here/$(script_of "$kind").scr" --out-dir="$dir/out" "$dir/log/$name"
    else
      strace -f -c -o "$summary" "$router" --route "$(script_of "$kind")" --out-dir "$dir/out" \
        --rest "$dir/log/$name" "$log"
    fi
    outputs=$(find "$dir/out" -type f ! -name '.snipex-*' | wc -l)
    # The table of strace -c: % time, seconds, usecs/call, calls, [errors,] syscall.
    awk -v t="$(label "$tool")" -v n="$outputs" '
      $NF == "total" || $4 !~ /^[0-9]+$/ { next }
      $NF == "brk" || $NF == "mmap" || $NF == "munmap" { next }
      { calls[$NF] += $4; sum += $4 }
      END {
        printf "  %-14s %8.2f per output (%d calls, %d outputs):", t, sum / n, sum, n
        for (c in calls) if (calls[c] / n >= 0.05) printf " %s %.2f", c, calls[c] / n
        printf "\n"
      }' "$summary"
  done
}

held_output() {
  local size=$1 kind=$2 log dir=$work/run/held result=$work/result-held.txt name out_bytes out_lines
  log=$(log_of "$kind" "$size")
  name=$(basename "$log")
  say "run.sh: $kind $size: one output held open (hold.scr)"
  fresh_dir "$dir/out"
  fresh_dir "$dir/log"
  ln "$log" "$dir/log/$name"
  : >"$result"
  SNIPEX_PREFIX=$work/prefix "$measure" "$result" "$split" -q --script="$here/hold.scr" \
    --out-dir="$dir/out" "$dir/log/$name"
  out_bytes=$(stat -c %s "$dir/out/ALL.TXT")
  out_lines=$(wc -l <"$dir/out/ALL.TXT")
  awk -v k="$(column_of "$result" 2)" -v b="$out_bytes" -v n="$out_lines" -v w="$(column_of "$result" 1)" \
    -v size="$size" -v kind="$kind" 'BEGIN {
    printf "\none output held open across the %s log of %s (hold.scr): %.1f s\n", kind, size, w
    printf "  output file %d bytes, %d lines; peak RSS %.1f MB\n", b, n, k / 1024
    printf "  peak RSS beyond the file size: %.2f bytes per line  (target at most 16)\n", (k * 1024 - b) / n }'
}

install_package mawk mawk
if [ "$counts" -eq 1 ]; then
  install_package strace strace
  install_package valgrind valgrind
fi
build_tools
mkdir -p "$work"
rm -rf "$work/trash"  # left by a run that was stopped
printf 'load average at the start: %s (%d processors)\n' "$(cut -d ' ' -f 1-3 /proc/loadavg)" "$(nproc)"
for kind in $kinds; do
  for size in $(sizes_of "$kind"); do measure_size "$kind" "$size"; done
  [ "$kind" != "${kinds##* }" ] && empty_put_aside  # the last kind's go soon after
done
for kind in $kinds; do
  last_size=$(last_size_of "$kind")
  [ "$(first_size_of "$kind")" != "$last_size" ] && linearity "$kind"
  awk -v k="${rss[$kind,$last_size,snipex]}" -v s="$last_size" -v kind="$kind" \
    'BEGIN { printf "snipex-split peak RSS on the %s log of %s: %.1f MB  (target under 16)\n", kind, s, k / 1024 }'
done
if [ "$counts" -eq 1 ]; then
  syscall_counts
  instructions_per_line
  case " $kinds " in *" messages "*) calls_per_output ;; esac
fi
held_kind=${kinds%% *}
[ "$held" -eq 1 ] && held_output "$(last_size_of "$held_kind")" "$held_kind"
printf '\nload average at the end: %s\n' "$(cut -d ' ' -f 1-3 /proc/loadavg)"
say "run.sh: deleting the folders of the runs"
rm -rf "$work/run" "$work/trash"
