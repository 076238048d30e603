#!/usr/bin/env bash
# Every call on the host's files goes through the platform layer's seam: no library above it
# calls one of them itself. Read from the symbols the libraries need, so that a method of the
# same name (LOG::open, RecordFile::close) is no call, and a call written any way at all is one.
#   file_calls_test.sh LIBRARY...
set -euo pipefail
calls='open|open64|openat|openat64|read|write|close|pread|pread64|pwrite|pwrite64|rename|renameat|renameat2'
calls+='|unlink|unlinkat|link|linkat|fsync|fdatasync|syncfs|ftruncate|ftruncate64|truncate|truncate64|flock'
calls+='|stat|stat64|lstat|lstat64|fstat|fstat64|fstatat|fstatat64|__xstat|__lxstat|__fxstat|__fxstatat'
found=0
for library in "$@"; do
  while read -r symbol; do
    echo "$(basename "$library"): calls $symbol itself, not through platform/seam"
    found=1
  done < <(nm --undefined-only "$library" 2>/dev/null | awk '{print $NF}' | sed 's/@.*//' | grep -xE "$calls" | sort -u)
done
exit $found
