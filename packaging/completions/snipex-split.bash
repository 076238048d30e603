# bash completion for snipex-split, the command line of Snipex.
# The options are those of `snipex-split --help`; tests/package/completion_test.sh checks that
# the two lists stay the same.

_snipex_split()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -s | --script | --settings)
            _filedir
            return
            ;;
        --trace | --report)  # a file, or - for standard output
            _filedir
            return
            ;;
        -o | --out-dir)
            _filedir -d
            return
            ;;
        -d | --disp)
            COMPREPLY=($(compgen -W '0 1 2' -- "$cur"))
            return
            ;;
        --script-encoding)
            COMPREPLY=($(compgen -W 'utf-8 cp932' -- "$cur"))
            return
            ;;
        --journals)
            COMPREPLY=($(compgen -W '0 1 2 3 5 10' -- "$cur"))
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        # An option that takes a value is offered with its =, and the cursor stays behind it.
        COMPREPLY=($(compgen -W '--script= --out-dir= --disp= --yes --no-wait --settings=
            --check --script-encoding= --quiet --dry-run --trace= --report= --undo
            --journals= --help --version -s -o -d -y -q -n -h' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi

    # The logs: any file, whatever its name.
    _filedir
} &&
    complete -F _snipex_split snipex-split
