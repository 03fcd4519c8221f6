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
            mapfile -t COMPREPLY < <(compgen -W 's S l b L B all' -- "$cur")
            return
            ;;
        -U | --unicode)
            mapfile -t COMPREPLY < <(compgen -W 'default locale invalid hex escape highlight' -- "$cur")
            return
            ;;
        --charset)
            # The charsets' names (--charset=help lists their other labels).
            mapfile -t COMPREPLY < <(compgen -W 'help utf-8 utf-16le utf-16be utf-32le utf-32be ibm866 iso-8859-2
                iso-8859-3 iso-8859-4 iso-8859-5 iso-8859-6 iso-8859-7 iso-8859-8 iso-8859-8-i iso-8859-10
                iso-8859-13 iso-8859-14 iso-8859-15 iso-8859-16 koi8-r koi8-u macintosh windows-874 windows-1250
                windows-1251 windows-1252 windows-1253 windows-1254 windows-1255 windows-1256 windows-1257
                windows-1258 x-mac-cyrillic gbk gb18030 big5 euc-jp iso-2022-jp shift_jis euc-kr' -- "$cur")
            return
            ;;
        --script)
            mapfile -t COMPREPLY < <(compgen -W 'Latin Cyrillic Greek Arabic Hebrew Han Hiragana Katakana Hangul
                Thai Devanagari Georgian Armenian Bengali Tamil Ethiopic Common' -- "$cur")
            return
            ;;
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'text csv json' -- "$cur")
            return
            ;;
        --find)
            # Kinds separated by commas: complete the last one.
            local done=${cur%"${cur##*,}"}
            local kinds='url email domain ipv4 ipv6 mac path-windows path-unix registry guid pem jwt base64 hex card iban bitcoin ethereum'
            [[ -z $done ]] && kinds+=' all help'
            mapfile -t COMPREPLY < <(compgen -P "$done" -W "$kinds" -- "${cur##*,}")
            compopt -o nospace 2>/dev/null
            return
            ;;
        -w | --width | -m | --max-lines | -s | --symbols | -n | --bytes | --inflate-limit | --output-separator | -j | --threads)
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
            mapfile -t COMPREPLY < <(compgen -W '--width= --max-lines= --symbols= --crlf --output= --radix= --inflate --inflate-limit= --image --map-files --strings --bytes= --encoding= --printable --format= --unicode= --include-all-whitespace --output-separator= --charset= --script= --keep-noise --find= --histogram --print-file-name --recursive --follow-links --threads= --help --version -w -m -s -o -t -z -n -e -U -f -r -L -j -h' -- "$cur")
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
