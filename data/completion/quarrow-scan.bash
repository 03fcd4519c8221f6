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
        -w | --width | -m | --max-lines | -s | --symbols)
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
            mapfile -t COMPREPLY < <(compgen -W '--width= --max-lines= --symbols= --crlf --output= --radix= --help --version -w -m -s -o -t -h' -- "$cur")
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
