# bash completion for quarrow-strings

_quarrow_strings()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    # bash splits --radix=x at the "=", so the option may be a word further back.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]]; then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    fi

    case $prev in
        -t | --radix)
            mapfile -t COMPREPLY < <(compgen -W 'o d x' -- "$cur")
            return
            ;;
        -e | --encoding)
            mapfile -t COMPREPLY < <(compgen -W 's S b l B L' -- "$cur")
            return
            ;;
        -U | --unicode)
            mapfile -t COMPREPLY < <(compgen -W 'default locale invalid escape hex highlight' -- "$cur")
            return
            ;;
        -n | --bytes | -s | --output-separator | -T | --target | -j | --threads)
            # A number, a separator or a format name: nothing to offer.
            COMPREPLY=()
            return
            ;;
    esac

    case $cur in
        --*=*)
            COMPREPLY=()
            ;;
        -*)
            mapfile -t COMPREPLY < <(compgen -W '--all --data --print-file-name --bytes= --radix= --include-all-whitespace --encoding= --target= --output-separator= --unicode= --help --version --threads= --recursive --follow-links -a -d -f -n -t -w -o -T -e -U -s -h -v -V -j -r -L' -- "$cur")
            # An option offered with its = takes the value without a space.
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
            ;;
        *)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            ;;
    esac
}
complete -F _quarrow_strings quarrow-strings
