#!/usr/bin/env bash
# Loads the bash completion of snipex-split as bash-completion would and completes command
# lines with it, as bash does on a tab (COMP_WORDS, COMP_CWORD, the function, COMPREPLY); then
# checks that the bash and zsh completions offer every long option of `snipex-split --help`.
#   tests/package/completion_test.sh BASH_COMPLETION ZSH_COMPLETION SNIPEX_SPLIT
# Exit status 77 (a skip) when bash-completion is not installed.
set -uo pipefail
bash_file=$1
zsh_file=$2
split=$3
library=/usr/share/bash-completion/bash_completion
if [ ! -r "$library" ]; then
  echo "skipped: bash-completion is missing (apt-get install bash-completion)"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/logs"
touch "$scratch/sample.scr" "$scratch/logs/NIF0525.LOG"

# complete WORD...: COMPREPLY for the last word, one a line, in a fresh bash in the scratch folder.
complete_line() {
  (cd "$scratch" && bash --norc --noprofile -c '
    source "$1" && source "$2" || exit 1
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _snipex_split snipex-split "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}"' completion "$library" "$bash_file" "$@")
}

status=0
# expect WANT MISSING WORD...: the completion offers WANT and not MISSING (- for none)
expect() {
  local want=$1 missing=$2
  shift 2
  local got
  got=$(complete_line "$@")
  if ! grep -qxF -- "$want" <<<"$got" || { [ "$missing" != - ] && grep -qxF -- "$missing" <<<"$got"; }; then
    echo "completing '$*': wanted $want, not $missing; got:"
    sed 's/^/  /' <<<"$got"
    status=1
  fi
}

expect --script=  --yes      snipex-split --scr
expect --out-dir= -          snipex-split --ou
expect --dry-run  -          snipex-split -n --dr
expect logs       sample.scr snipex-split -o ""
expect logs       sample.scr snipex-split --out-dir=""
expect sample.scr -          snipex-split -s ""
expect sample.scr -          snipex-split --settings=""
expect sample.scr -          snipex-split --script=sa
expect 1          -          snipex-split --disp=""
expect utf-8      -          snipex-split --script-encoding=""
expect logs/NIF0525.LOG -    snipex-split -s sample.scr logs/

# Every long option that --help tells of, in both completions.
options=$("$split" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || { echo "$split --help names no option"; status=1; }
offered=$(complete_line snipex-split --)
for option in $options; do
  grep -qxE -- "$option=?" <<<"$offered" || { echo "the bash completion lacks $option"; status=1; }
  grep -qE -- "(^|[^a-z-])$option(=|\[|[^a-z-])" "$zsh_file" || { echo "the zsh completion lacks $option"; status=1; }
done
if command -v zsh >/dev/null; then
  zsh -n "$zsh_file" || { echo "zsh cannot read $zsh_file"; status=1; }
fi
exit $status
