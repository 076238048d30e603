#!/usr/bin/env bash
# Makes the .deb of a build with cpack and checks what a user of it gets: a control file with
# the fields Debian wants, dependencies that apt can satisfy on this machine, and, in the package
# unpacked into a scratch root, every file that the README's "What is installed" list names.
#   tests/package/deb_test.sh CPACK BUILD_DIR README VERSION desktop|cli
# Exit status 77 (a skip) when dpkg-deb, dpkg-shlibdeps or file is missing.
set -euo pipefail
cpack=$1
build=$2
readme=$3
version=$4
kind=$5

for tool in dpkg-deb dpkg-shlibdeps file; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (apt-get install dpkg-dev file)"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() { echo "$*"; status=1; }

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
deb="$scratch/out/snipex_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "cpack made no $(basename "$deb"):"
  ls "$scratch/out"
  exit 1
fi

# The control file.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = snipex ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Section)" ] || fail "no Section"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is no name and address: $(field Maintainer)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long Description"
depends=$(field Depends)
[[ $depends == *libc6* && $depends == *libstdc++6* ]] || fail "Depends lacks the C and C++ libraries: $depends"
if [ "$kind" = desktop ]; then
  [[ $depends == *libqt6widgets6* ]] || fail "Depends lacks Qt 6 Widgets: $depends"
fi
# Each package that Depends names is one that this machine has or that apt can fetch, and apt
# finds the whole of it satisfiable ("Inst snipex" in its plan, installing nothing).
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
  found=0
  IFS='|' read -ra choices <<<"$group"
  for choice in "${choices[@]}"; do
    name=$(awk '{print $1}' <<<"$choice")
    if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
       apt-cache show --no-all-versions "$name" >/dev/null 2>&1; then
      found=1
    fi
  done
  [ "$found" = 1 ] || fail "Depends names no installable package in: $group"
done
plan=$(apt-get install --simulate -q "$deb" 2>&1) || true
grep -q '^Inst snipex ' <<<"$plan" || fail "apt would not install the package:"$'\n'"$plan"

# The files, under /usr; a manual page may be gzipped, as Debian has them.
dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root/usr"
listed=$(awk '/^### What is installed/ {inside = 1; next}
              inside && /^```/ {if (open) exit; open = 1; next}
              open {print}' "$readme")
[ -n "$listed" ] || fail "the README has no list under \"### What is installed\""
while read -r path comment; do
  [ -n "$path" ] || continue
  if [ "$kind" != desktop ] && [[ $comment == *desktop* ]]; then continue; fi
  found=0
  for file in "$root"/$path "$root"/$path.gz; do  # $path may be a pattern
    [ -f "$file" ] && found=1
  done
  [ "$found" = 1 ] || fail "not in the package: $path"
done <<<"$listed"

# The manual pages carry the version, and Debian's licence file its form.
for page in "$root"/share/man/man*/*; do
  [[ $page == *.gz ]] || fail "not gzipped: ${page#"$scratch/root"}"
  [[ $(zcat "$page" | grep -m1 '^\.TH') == *"\"snipex $version\""* ]] ||
    fail "no version $version in ${page#"$scratch/root"}"
done
grep -q '^License: Expat$' "$root/share/doc/snipex/copyright" || fail "copyright is not in Debian's form"
exit $status
