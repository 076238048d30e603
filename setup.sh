#!/usr/bin/env bash
# Sets up a Debian 12 machine for Snipex and then does one of four things:
#   ./setup.sh demo              builds the command line alone and splits the sample logs
#   ./setup.sh install [PREFIX]  builds both programs and installs them under PREFIX (~/.local)
#   ./setup.sh package           builds both programs and makes their .deb in build/
#   ./setup.sh test              runs every test in the normal and the sanitizer build, then every
#                                fuzz target briefly in a clang build, and ends with one verdict
# Each installs with apt-get only the Debian packages that its own work needs, so that a first
# look at the program costs a compiler and a minute, not the whole test bench.
# SNIPEX_JOBS sets how many compilers and tests run at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")"

# The command line needs a C++ compiler and CMake, nothing else.
CLI_PACKAGES=(cmake g++ ninja-build)
# The desktop program adds Qt 6 and a Japanese font for its texts, and Xlib for what it asks
# the window manager; bash-completion makes the installed completion of snipex-split work.
DESKTOP_PACKAGES=("${CLI_PACKAGES[@]}" pkg-config qt6-base-dev libx11-dev fonts-noto-cjk bash-completion)
# The .deb needs dpkg-shlibdeps (dpkg-dev) and file to find the libraries' packages.
PACKAGE_PACKAGES=("${DESKTOP_PACKAGES[@]}" dpkg-dev file)
# The tests add GoogleTest, the benchmarks, an X server and window manager for the real windows,
# clang for the fuzz targets, man for the manual pages, and dpkg-dev and file for the .deb.
TEST_PACKAGES=("${DESKTOP_PACKAGES[@]}" libgtest-dev libgmock-dev libbenchmark-dev
               xvfb xauth openbox libxtst-dev clang libclang-rt-14-dev mawk strace
               man-db groff-base dpkg-dev file)

JOBS=${SNIPEX_JOBS:-$(nproc)}

install_missing() {  # install_missing PACKAGE...
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "setup: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Every build names all of its options: the build folders are shared between the commands, and
# CMake would otherwise keep what the last one chose.
configure() {  # configure DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNIPEX_FUZZ=OFF "$@" >/dev/null
}

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  configure "$dir" "$@" && cmake --build "$dir" -j "$JOBS"
}

# The demo and the installation show the compiler's work only when it fails: a newcomer wants
# the result, not a screenful of object files in front of it.
quiet_build() {  # quiet_build DIR [cmake --build options...]
  local dir=$1
  shift
  echo "setup: building in $dir/"
  if ! cmake --build "$dir" -j "$JOBS" "$@" >"$dir/setup-build.log" 2>&1; then
    tail -n 40 "$dir/setup-build.log" >&2
    echo "setup: the build failed; all it said is in $dir/setup-build.log" >&2
    exit 1
  fi
}

demo() {
  install_missing "${CLI_PACKAGES[@]}"
  configure build -DSNIPEX_GUI=OFF -DSNIPEX_TESTS=OFF -DSNIPEX_BENCH=OFF
  quiet_build build --target snipex-split
  examples/split_samples.sh build/cli/snipex-split out/demo
}

build_programs() {
  configure build -DSNIPEX_GUI=ON -DSNIPEX_TESTS=OFF -DSNIPEX_BENCH=OFF
  quiet_build build
  if [ ! -x build/shell/snipex ]; then
    echo "setup: the desktop program was not built (Qt 6 Widgets not found)" >&2
    exit 1
  fi
}

install_programs() {  # install_programs [PREFIX]
  local prefix=${1:-$HOME/.local}
  install_missing "${DESKTOP_PACKAGES[@]}"
  build_programs
  # A prefix of the system's (/usr/local, /opt/...) is written with sudo.
  local sudo=""
  if ! { mkdir -p "$prefix" 2>/dev/null && [ -w "$prefix" ]; } && [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo mkdir -p "$prefix"
  prefix=$(cd "$prefix" && pwd)
  $sudo cmake --install build --prefix "$prefix" >/dev/null
  echo "setup: installed snipex and snipex-split in $prefix/bin, their manual pages, the desktop"
  echo "setup: entry and icons, and the completions of snipex-split for bash and zsh"
  case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *)
      echo "setup: $prefix/bin is not on PATH; to put it there, for this shell and the next ones:"
      echo "  export PATH=\"$prefix/bin:\$PATH\""
      echo "  echo 'export PATH=\"$prefix/bin:\$PATH\"' >> ~/.bashrc"
      ;;
  esac
  # man finds the pages beside a bin folder on PATH; bash-completion looks in ~/.local/share and
  # the system's folders only, zsh only where its fpath says.
  if [ "$prefix" != "$HOME/.local" ]; then
    echo "setup: for the bash completion, in ~/.bashrc:"
    echo "  source $prefix/share/bash-completion/completions/snipex-split"
  fi
  echo "setup: for the zsh completion, in ~/.zshrc before compinit:"
  echo "  fpath=($prefix/share/zsh/vendor-completions \$fpath)"
}

make_package() {
  install_missing "${PACKAGE_PACKAGES[@]}"
  build_programs
  (cd build && cpack -G DEB >/dev/null 2>&1) || { echo "setup: cpack failed; run it in build/ to see why" >&2; exit 1; }
  echo "setup: made $(ls build/snipex_*.deb); install it with: sudo apt install ./$(ls build/snipex_*.deb)"
}

# A stage that fails leaves a word for the verdict and the next stage still runs: the sanitizer
# build and the fuzz targets find faults of their own, and a user who waited a quarter of an hour
# wants all three answers at once, not one and the advice to start again.
VERDICT=()
FAILED=0

ctest_stage() {  # ctest_stage NAME DIR [cmake options...]
  local name=$1 dir=$2
  shift 2
  if ! build "$dir" "$@"; then
    VERDICT+=("$name did not build")
    FAILED=1
    return
  fi
  local log="$dir/setup-ctest.log" status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$JOBS" 2>&1 | tee "$log" || status=$?
  # ctest's closing figures: "100% tests passed, 0 tests failed out of 599"
  local figures total failed
  figures=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$figures" ]; then
    VERDICT+=("$name: ctest gave no result")
    FAILED=1
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$figures")
  failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$figures")
  # A test skipped for want of a tool counts as passed there; the verdict says how many were.
  local skipped words
  skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
  words="$name $((total - failed))/$total passed"
  [ "$skipped" -eq 0 ] || words+=" ($skipped skipped)"
  VERDICT+=("$words")
  if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ] || [ "$total" -eq 0 ]; then FAILED=1; fi
}

fuzz_stage() {
  local fuzz_build=build-fuzz status=0
  rm -f "$fuzz_build"/fuzz-*.status
  # The seed corpus replayed, then 15 seconds of fuzzing per target (clang).
  fuzz/run.sh 15 || status=$?
  local total=0 clean=0
  for f in "$fuzz_build"/fuzz-*.status; do
    [ -e "$f" ] || continue
    total=$((total + 1))
    [ "$(cat "$f")" = 0 ] && clean=$((clean + 1))
  done
  if [ "$total" -eq 0 ]; then
    VERDICT+=("fuzz targets did not build")
    FAILED=1
    return
  fi
  local words="fuzz $clean/$total targets clean"
  [ "$status" -eq 0 ] || [ "$clean" -ne "$total" ] || words+=", but fuzz/run.sh failed"
  VERDICT+=("$words")
  if [ "$status" -ne 0 ] || [ "$clean" -ne "$total" ]; then FAILED=1; fi
}

run_tests() {
  install_missing "${TEST_PACKAGES[@]}"
  ctest_stage "normal build" build -DSNIPEX_GUI=ON -DSNIPEX_TESTS=ON -DSNIPEX_BENCH=ON
  ctest_stage "sanitizer build" build-asan -DSNIPEX_SANITIZE=ON -DSNIPEX_GUI=ON -DSNIPEX_TESTS=ON \
    -DSNIPEX_BENCH=OFF
  fuzz_stage
  local verdict=${VERDICT[0]} part
  for part in "${VERDICT[@]:1}"; do verdict+="; $part"; done
  echo "setup: verdict: $verdict"
  return "$FAILED"
}

case "${1:-}" in
  demo) demo ;;
  install) install_programs "${2:-}" ;;
  package) make_package ;;
  test) run_tests ;;
  *) echo "usage: $0 demo | install [PREFIX] | package | test" >&2; exit 2 ;;
esac
