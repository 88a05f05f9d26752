# bash completion for korvane-cli. Commands, options and markets are read from the
# program's own --help, so they follow the installed version.

_korvane_cli()
{
    local cur prev words cword
    _init_completion || return

    local program=$1 command= start i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            start=$i
            break
        fi
    done

    if [[ -z $command ]]; then
        local commands
        commands=$("$program" --help 2>/dev/null | sed -n '/^Commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local help
    help=$("$program" "$command" --help 2>/dev/null) || return

    # Option lines: "  -i, --input FILE  text" or "  --main  text".
    local line options= valued=" " value
    while IFS= read -r line; do
        [[ $line =~ ^\ \ (-([a-z]),\ )?(--[a-z-]+)(\ ([A-Z]+))?\ \  ]] || continue
        options+=" ${BASH_REMATCH[3]}"
        value=${BASH_REMATCH[5]}
        [[ -n $value ]] || continue
        valued+="${BASH_REMATCH[3]} ${BASH_REMATCH[2]:+-${BASH_REMATCH[2]} }"
        if [[ $prev == "${BASH_REMATCH[3]}" || $prev == "-${BASH_REMATCH[2]}" ]]; then
            case $value in
                DIR) _filedir -d ;;
                FILE) _filedir ;;
            esac
            return
        fi
    done <<<"$help"

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # Which argument of the usage line is being typed: count the words before it that
    # are neither options nor their values.
    local position=0
    for ((i = start + 1; i < cword; i++)); do
        if [[ $valued == *" ${words[i]} "* ]]; then
            ((i++))
        elif [[ ${words[i]} != -* ]]; then
            ((position++))
        fi
    done
    local usage argument
    usage=($(sed -n 's/^Usage: [^ ]* [^ ]* \[OPTIONS\] //p' <<<"$help" | tr -d '[].'))
    argument=${usage[position]:-${usage[-1]}}
    case $argument in
        FILE) _filedir ;;
        *)
            # An argument whose help line says "one of: A B C" takes one of those words.
            local choices
            choices=$(sed -n "s/^  $argument  *one of: //p" <<<"$help")
            [[ -n $choices ]] && COMPREPLY=($(compgen -W "$choices" -- "$cur"))
            ;;
    esac
} &&
    complete -F _korvane_cli korvane-cli
