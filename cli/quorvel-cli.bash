# bash completion for quorvel-cli

# The words of $1 that begin with $2 whatever the case of either, since quorvel-cli takes
# family and checksum names in any case.
_quorvel_cli_any_case()
{
    local word typed=${2,,}
    COMPREPLY=()
    for word in $1; do
        [[ ${word,,} == "$typed"* ]] && COMPREPLY+=("$word")
    done
}

_quorvel_cli()
{
    local cur prev words cword
    # "hex:fw.hex" stays one word.
    _init_completion -n : || return

    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W 'merge verify crc info diff help -h --help -v --version' -- "$cur"))
        return
    fi
    # The format names (for --format and the input prefixes), the formats' own options and the
    # checksum names come from the program's own tables: the formats are the table that opens
    # 'help formats', their options its lines "  --NAME CHOICES", and a checksum's name is the
    # one followed by two spaces. Merge's --format names OUT's format, so it offers only those
    # written.
    local table formats written format_options choices checksums
    table=$("${words[0]}" help formats 2>/dev/null)
    formats=$(sed '/^$/q' <<<"$table" | cut -d ' ' -f 1 | tr '\n' ' ')
    written=$(sed '/^$/q' <<<"$table" | grep ' write ' | cut -d ' ' -f 1 | tr '\n' ' ')
    format_options=$(sed -n 's/^  \(--[a-z0-9-]*\) .*/\1/p' <<<"$table" | tr '\n' ' ')
    checksums=$("${words[0]}" help checksums 2>/dev/null | sed -n 's/^\([a-z0-9-]*\)  .*/\1/p')
    if [[ " $format_options" == *" $prev "* ]]; then
        choices=$(sed -n "s/^  $prev \(.*\)/\1/p" <<<"$table" | tr '|' ' ')
        COMPREPLY=($(compgen -W "$choices" -- "$cur"))
        return
    fi
    case $prev in
        --format)
            [[ ${words[1]} == merge ]] && formats=$written
            COMPREPLY=($(compgen -W "$formats" -- "$cur"))
            return
            ;;
        --srec-address)
            COMPREPLY=($(compgen -W '16 24 32' -- "$cur"))
            return
            ;;
        --byte-swap)
            COMPREPLY=($(compgen -W '2 4 8' -- "$cur"))
            return
            ;;
        --align)
            COMPREPLY=($(compgen -W '2 4 8 16 32 64 128 256 512 1024 2048 4096' -- "$cur"))
            return
            ;;
        --eol)
            COMPREPLY=($(compgen -W 'lf crlf' -- "$cur"))
            return
            ;;
        --overlap)
            COMPREPLY=($(compgen -W 'error identical replace' -- "$cur"))
            return
            ;;
        --uf2-family)
            # The names and aliases, as a name typed in any case matches them.
            _quorvel_cli_any_case "$("${words[0]}" help uf2 2>/dev/null |
                sed -n 's/^  \([^ ]*\) .*/\1/p' | sort -fu)" "$cur"
            return
            ;;
        --algorithm)
            _quorvel_cli_any_case "$checksums" "$cur"
            return
            ;;
        --checksum)
            # ALGO: first, then the range and the address, which are typed.
            [[ $cur == *:* ]] && return
            compopt -o nospace
            _quorvel_cli_any_case "$checksums" "$cur"
            COMPREPLY=("${COMPREPLY[@]/%/:}")
            return
            ;;
        --base | --pad-to | --flash-size | --start | --crop | --exclude | --range | --fill | --record-bytes | \
            --partition-table-offset | --primary-bootloader-offset | --recovery-bootloader-offset)
            return
            ;;
        -o | --output | --listing | --layout)
            _filedir
            return
            ;;
    esac

    local options
    case ${words[1]} in
        merge) options='-o --output --format --base --pad-to --flash-size --listing -q --quiet --no-header --start --crop --exclude --sparse --json --layout --partition-table-offset --primary-bootloader-offset --recovery-bootloader-offset --check --overlap --checksum --force-checksum --uf2-family --fill --byte-swap --align --record-bytes --srec-address --eol -h --help -v --version' ;;
        verify) options='--format --uf2-family --byte-swap --readback --json --checksum --fill -h --help -v --version' ;;
        crc) options='--format --uf2-family --byte-swap --algorithm --range -h --help -v --version' ;;
        info) options='--format --uf2-family --byte-swap --json -h --help -v --version' ;;
        diff) options='--format --uf2-family --base --fill --ignore-header --byte-swap --json -h --help -v --version' ;;
        help)
            [[ $cword -eq 2 ]] && COMPREPLY=($(compgen -W 'merge verify crc info diff formats layouts checksums uf2' -- "$cur"))
            return
            ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options $format_options" -- "$cur"))
        return
    fi
    # Every file, whatever its extension (.img, .elf, ...), also after a format prefix.
    local prefix=
    if [[ $cur == *:* && " $formats" == *" ${cur%%:*} "* ]]; then
        prefix=${cur%%:*}:
        cur=${cur#*:}
    fi
    _filedir
    COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
}
complete -F _quorvel_cli quorvel-cli
