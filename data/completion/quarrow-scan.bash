# bash completion for quarrow-scan

_quarrow_scan()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    # bash splits --output=FILE at the "=", so the option may be a word further back.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    case $prev in
        -o | --output)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        -t | --radix)
            mapfile -t COMPREPLY < <(compgen -W 'd o x' -- "$cur")
            return
            ;;
        -e | --encoding)
            mapfile -t COMPREPLY < <(compgen -W 's l b all' -- "$cur")
            return
            ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'text csv json' -- "$cur")
            return
            ;;
        -w | --width | -m | --max-lines | -s | --symbols | -n | --bytes | --inflate-limit | -j | --threads)
            # A number or a set of symbols: nothing to offer.
            COMPREPLY=()
            return
            ;;
    esac

    case $cur in
        --output=*)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "${cur#--output=}")
            ;;
        --*=*)
            COMPREPLY=()
            ;;
        -*)
            mapfile -t COMPREPLY < <(compgen -W '--width= --max-lines= --symbols= --crlf --output= --radix= --inflate --inflate-limit= --strings --bytes= --encoding= --printable --format= --print-file-name --recursive --follow-links --threads= --help --version -w -m -s -o -t -z -n -e -f -r -L -j -h' -- "$cur")
            # An option offered with its = takes the value without a space.
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
            ;;
        *)
            # FILE, or - for standard input.
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            ;;
    esac
}
complete -F _quarrow_scan quarrow-scan
