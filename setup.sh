#!/usr/bin/env bash
# Sets up a Debian 12 machine for Snipex, builds it, and then either splits the sample logs
# (./setup.sh demo) or runs every test, in the normal and the sanitizer build, and then every
# fuzz target briefly in a clang build (./setup.sh test).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev fonts-noto-cjk xvfb xauth openbox libxtst-dev clang libclang-rt-14-dev mawk strace
          man-db groff-base)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "setup: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

run_tests() {
  build build
  ctest --test-dir build --output-on-failure -j "$(nproc)"
  build build-asan -DSNIPEX_SANITIZE=ON -DSNIPEX_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
  # The seed corpus replayed, then 15 seconds of fuzzing per target (build-fuzz, clang).
  fuzz/run.sh 15
}

demo() {
  build build
  examples/split_samples.sh build/cli/snipex-split out/demo
}

install_missing
case "${1:-}" in
  demo) demo ;;
  test) run_tests ;;
  *) echo "usage: $0 demo|test" >&2; exit 2 ;;
esac
