#!/usr/bin/env bash
# Pictures of the desktop program's windows, taken under Xvfb on a new prefix with the sample
# logs: the main window listing them, the progress dialog of a slow run (one line a second),
# the abort dialog and the settings dialog.
# Usage: shell/screenshots.sh [BUILD_DIR [OUT_DIR]]   (defaults: build, out/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/out/screenshots}

command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is needed (apt-get install xvfb xauth)" >&2; exit 1; }
fc-list :lang=ja | grep -q . || echo "screenshots: no Japanese font (apt-get install fonts-noto-cjk)" >&2
cmake --build "$build" --target snipex-screenshots >/dev/null

rm -rf "$out"
mkdir -p "$out"
export SNIPEX_PREFIX=$out/prefix
# The prefix as the program makes it at its first start, with the run slowed down.
"$build/shell/snipex-screenshots" --make-prefix
sed -i -e 's/^Interval=.*\r$/Interval=1000\r/' -e 's/^Unit=.*\r$/Unit=1\r/' "$SNIPEX_PREFIX/drive_c/windows/snipex.ini"

xvfb-run -a -s "-screen 0 800x600x24" "$build/shell/snipex-screenshots" "$out"
echo "Screenshots in $out:"
ls "$out"/*.png | sed 's/^/  /'
