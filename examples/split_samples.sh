#!/usr/bin/env bash
# Splits copies of the sample logs with the sample script and says where everything went.
# Usage: examples/split_samples.sh SNIPEX_SPLIT WORK_DIR
set -euo pipefail
split=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work/logs" "$work/out"
cp "$here"/logs/*.LOG "$work/logs/"
cp "$here"/*.scr "$work/"
# A checkout gives the logs the checkout's date; the script names files from the log's date,
# so the copies get the dates of their captures (as make_samples.py sets them).
touch -d "1993-05-25 21:27:00" "$work/logs/NIF0525.LOG"
touch -d "1993-05-26 22:52:10" "$work/logs/NIF0526.LOG"
touch -d "1993-06-01 22:33:44" "$work/logs/PCV0601.LOG"

# Disposition 1: each log is replaced by what the script left over, the original kept as .bak.
# The split's own summary (on standard error) tells what each log gave.
"$split" --script="$work/sample.scr" --out-dir="$work/out" --disp=1 --yes "$work"/logs/*.LOG

echo "Split $(ls "$here"/logs/*.LOG | wc -l) sample logs with examples/sample.scr."
# The summary above lists every output file; here only where they are.
echo "Output files in $work/out ($(ls "$work/out" | wc -l) files, the index backup included)."
echo "What the script left of each log is in $work/logs (the originals are kept as .bak)."
