#!/usr/bin/env bash
# Runs the same commands through the Linux quorvel-cli $1 and, under Wine, the Windows
# quorvel-cli.exe $2, on the README's example inputs, and checks that both write the same bytes:
# images, records, UF2 blocks, JSON and text. Only the listing's line ends may differ, CR LF on
# Windows, and the inputs' paths, which the messages and listings give in full.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux_cli="$(realpath "$1")"
windows_cli="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
/usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 || true # a new prefix is made before the runs

"$root/docs/examples/make-examples.sh" "$work/inputs" >/dev/null
commands=(
    "merge boot.hex app.bin@0x4000 -o OUT.bin --pad-to 64K"
    "merge boot.hex app.bin@0x4000 -o OUT.hex --pad-to 64K --flash-size 64K --checksum crc32-stm32:0x08004000..0x0800FFFC@0x0800FFFC"
    "merge boot.axf app.hex -o OUT.srec"
    "merge app.elf -o OUT.uf2 --uf2-family RP2040 --no-header"
    "merge boot.bin app.bin@app0 cfg.bin@config --layout flash.csv -o OUT.bin"
    "merge app.hex --no-header -o OUT.bin --fill 0"
    "merge app.hex -o OUT.txt --format ti-txt --sparse --align 16 --no-header"
    "merge app.bin -o OUT.vmem --vmem-width 32 --byte-swap 4"
    "info --json app.hex"
    "info boot.axf"
    "diff app.hex new.bin"
    "crc app.hex --algorithm crc32-stm32 --range 0x08004000..0x0800FFFC"
    "merge boot.bin app.bin@0x1000 -o - --fill 0x0A"
    "merge - -o OUT.bin --pad-to 1K <app.bin"
)

# Runs command $2 (OUT replaced by out; " <FILE" at its end is standard input) through the
# program and arguments after it, in a copy of the inputs at $1; a failing status is kept in the
# file status.
run() {
    local folder="$1" command="${2%% <*}" input=/dev/null
    [[ "$2" == *" <"* ]] && input="$folder/${2##* <}"
    shift 2
    rm -rf "$folder" && cp -r "$work/inputs" "$folder"
    # shellcheck disable=SC2086
    (cd "$folder" && { "$@" ${command//OUT/out} < "$input" > stdout 2> stderr || echo $? > status; })
    # The example files are the same on both sides; only what the command made is compared.
    (cd "$work/inputs" && find . -type f) | (cd "$folder" && xargs rm -f)
}

failures=0
for command in "${commands[@]}"; do
    run "$work/linux" "$command" "$linux_cli"
    run "$work/windows" "$command" /usr/lib/wine/wine64 "$windows_cli"
    listing="$work/windows/Vantrel_Flash-Addr.txt"
    if [ -f "$listing" ]; then
        if ! grep -q $'\r$' "$listing" || grep -q $'[^\r]$' <(head -n -1 "$listing"); then
            echo "parity: '$command': the Windows listing's lines do not end in CR LF"
            failures=$((failures + 1))
        fi
        sed -i 's/\r$//' "$listing"
    fi
    for file in stdout stderr Vantrel_Flash-Addr.txt; do
        [ -f "$work/linux/$file" ] && sed -i "s#$work/linux/#DIR/#g" "$work/linux/$file"
        [ -f "$work/windows/$file" ] && sed -i "s#Z:$work/windows/#DIR/#g" "$work/windows/$file"
    done
    if ! diff -r "$work/linux" "$work/windows" > "$work/diff"; then
        echo "parity: '$command' differs between Linux and Windows:"
        sed 's/^/  /' "$work/diff" | head -20
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "parity: ${#commands[@]} commands wrote the same bytes on Linux and Windows"
