# bash completion for quorvel-cli

_quorvel_cli()
{
    local cur prev words cword
    _init_completion || return

    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W 'merge verify crc --help --version' -- "$cur"))
        return
    fi
    case $prev in
        --format)
            COMPREPLY=($(compgen -W 'bin hex srec elf' -- "$cur"))
            return
            ;;
        --base | --pad-to | --flash-size | --start | --crop | --exclude)
            return
            ;;
        -o | --output | --listing)
            _filedir
            return
            ;;
    esac

    local options
    case ${words[1]} in
        merge) options='--output --format --base --pad-to --flash-size --listing --quiet --no-header --start --crop --exclude --sparse --json --help --version' ;;
        verify) options='--format --readback --json --help --version' ;;
        crc) options='--format --help --version' ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # Images first; any file where none is there.
    _filedir 'bin|hex|ihex|ihx|srec|s19|s28|s37|mot|elf|axf|out|abs'
    [[ ${#COMPREPLY[@]} -eq 0 ]] && _filedir
}
complete -F _quorvel_cli quorvel-cli
