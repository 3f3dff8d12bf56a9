# bash completion for gltool: its commands, each command's options, the
# values of --kind, --format and --second, and the client designations of
# the installation's register (CONTROL.GL0 in the program path of QM.SYS).

# The installation gltool works on, as it finds it.
_gltool_home() {
    if [[ -n $QM_HOME ]]; then
        printf '%s\n' "$QM_HOME"
    elif [[ -n $XDG_DATA_HOME ]]; then
        printf '%s\n' "$XDG_DATA_HOME/quillmark"
    else
        printf '%s\n' "${HOME:-.}/.local/share/quillmark"
    fi
}

# The entry of directory $1 named $2 in any case (files copied from a DOS
# disk keep either).
_gltool_entry() {
    local entry base
    [[ -e $1/$2 ]] && { printf '%s\n' "$1/$2"; return 0; }
    for entry in "$1"/*; do
        base=${entry##*/}
        [[ ${base^^} == "${2^^}" ]] && { printf '%s\n' "$entry"; return 0; }
    done
    return 1
}

# The client register: the program path of QM.SYS (C:\QM\ when there is
# none) on the directory its drive letter maps to through DRIVES.
_gltool_register() {
    local home path letter dir line part
    home=$(_gltool_home)
    path='C:\QM\'
    if [[ -r $home/QM.SYS ]]; then
        line=$(dd if="$home/QM.SYS" bs=1 skip=625 count=20 2>/dev/null | tr -d '\0')
        line=${line%"${line##*[! ]}"}
        [[ $line == [A-Za-z]:* ]] && path=$line
    fi
    letter=${path:0:1}
    letter=${letter^^}
    dir=$home/$letter
    if [[ -r $home/DRIVES ]]; then
        while IFS= read -r line || [[ -n $line ]]; do
            line=${line%$'\r'}
            [[ $line =~ ^[[:space:]]*([A-Za-z])[[:space:]]*=[[:space:]]*(.*[^[:space:]]) ]] || continue
            [[ ${BASH_REMATCH[1]^^} == "$letter" ]] || continue
            dir=${BASH_REMATCH[2]}
            [[ $dir == /* ]] || dir=$home/$dir
        done <"$home/DRIVES"
    fi
    path=${path:2}
    path=${path//\\//}
    for part in ${path//\// }; do
        dir=$(_gltool_entry "$dir" "$part") || return 1
    done
    _gltool_entry "$dir" CONTROL.GL0
}

# The designations of the register's clients: the blank placeholder and the
# deleted slots (above "ZZ") left out.
_gltool_designations() {
    local register
    register=$(_gltool_register) || return 0
    "${1:-gltool}" dump --kind control "$register" 2>/dev/null |
        LC_ALL=C awk -F '\t' 'NR > 1 && $2 ~ /^[!-~][!-~]?$/ && $2 <= "ZZ" { print $2 }'
}

# The kinds `gltool dump` knows, from its help.
_gltool_kinds() {
    "${1:-gltool}" --help 2>/dev/null |
        awk '/^The kind of file comes from/ { on = 1; next } on && /^  [a-z]/ { sub(/^  /, ""); sub(/\t.*/, ""); print }'
}

_gltool() {
    local cur prev words cword split
    if declare -F _init_completion >/dev/null; then
        _init_completion -s || return
    else
        words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
        # "--kind=le" comes as "--kind" "=" "le" where "=" breaks words.
        if [[ $cur == = ]]; then
            cur=''
        elif [[ $prev == = ]] && ((cword > 2)); then
            prev=${COMP_WORDS[COMP_CWORD - 2]}
        fi
    fi
    local tool=${words[0]}
    local commands='dump import-chart export-chart export-journal import-report export-report export-budgets
                    import-bank import-bank-profiles
                    check statements sections demo help'

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    case $prev in
        --kind)    COMPREPLY=($(compgen -W "$(_gltool_kinds "$tool")" -- "$cur")); return ;;
        --format)  COMPREPLY=($(compgen -W 'ledger beancount' -- "$cur")); return ;;
        --second)  COMPREPLY=($(compgen -W 'ytd prior budget variance last-year last-year-ytd year-variance' -- "$cur")); return ;;
        --pdf | --csv) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --overview) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --ledger | --roots | --rules) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --company | --period | --date | --profile | --first) return ;;
    esac

    local options=''
    case ${words[1]} in
        dump)           options='--kind' ;;
        import-chart)   options='--company' ;;
        export-journal) options='--format --ledger --roots --opening' ;;
        import-bank)    options='--profile --rules --write --period --skip-duplicates --keep-duplicates' ;;
        check)          options='--all' ;;
        statements)     options='--all --period --standard --second --months --no-charts --pdf --csv --overview' ;;
        sections)       options='--first --remove' ;;
        demo)           options='--date --force' ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # The operands: designations where the command takes one, else files.
    local operand=0 i
    for ((i = 2; i < cword; i++)); do
        case ${words[i]} in
            --kind | --company | --format | --ledger | --roots | --period | --second | --pdf | --csv | --overview | --date | --profile | --rules | --first)
                [[ ${words[i + 1]} == = ]] && ((i++))
                ((i++)) ;;
            -*) ;;
            *) ((operand++)) ;;
        esac
    done
    case ${words[1]} in
        import-report | export-report)
            if ((operand == 0)); then
                COMPREPLY=($(compgen -W "$(_gltool_designations "$tool")" -- "$cur") $(compgen -f -X '!*.[Gg][Ll]5' -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
        import-bank)
            if ((operand == 0)); then
                COMPREPLY=($(compgen -W "$(_gltool_designations "$tool")" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
        check)
            ((operand == 0)) && COMPREPLY=($(compgen -W "$(_gltool_designations "$tool")" -- "$cur") $(compgen -d -- "$cur")) ;;
        statements)
            COMPREPLY=($(compgen -W "$(_gltool_designations "$tool")" -- "$cur")) ;;
        demo)
            ((operand == 0)) && COMPREPLY=($(compgen -d -- "$cur")) ;;
        help) ;;
        *)
            COMPREPLY=($(compgen -f -- "$cur")) ;;
    esac
}
complete -o filenames -F _gltool gltool
