#!/usr/bin/env bash
# Installs a build into a temporary prefix and reads each manual page there with man(1), which
# must give no warning. A UTF-8 locale, as the users of a Japanese program have: in the C
# locale man renders ASCII only, and every Japanese character would be a warning.
#   docs/man_pages_test.sh BUILD_DIR MANDIR PAGE...     (PAGE as man1/snipex-split.1)
set -euo pipefail
build=$1
mandir=$2
shift 2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for page in "$@"; do
  file="$prefix/$mandir/$page"
  if [ ! -f "$file" ]; then
    echo "not installed: $mandir/$page"
    status=1
    continue
  fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: man gives warnings:"
    echo "$warnings"
    status=1
  fi
  lines=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null | wc -l)
  if [ "$lines" -lt 40 ]; then
    echo "$page: only $lines lines rendered"
    status=1
  fi
done
exit $status
