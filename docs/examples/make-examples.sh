#!/usr/bin/env bash
# Writes the small inputs the README's examples use into DIR (made when missing), always the
# same bytes, so that every listing, CRC and record in the README can be checked by running it.
# An STM32 bootloader that was not built for the header block (boot.hex, boot.axf), its
# application (app.bin, and app.hex with a configuration word at 0x0800F800), a later build of
# it (new.bin), an RP2040 application (app.elf), and for the layout example a bootloader built
# for the header block (boot.bin), a configuration block (cfg.bin), an image too big for its
# region (big.bin) and the layout (flash.csv).
# Usage: make-examples.sh DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
mkdir -p "$1"
cd "$1"

# Repeatable stand-ins for code: COUNT bytes of a linear congruential sequence from SEED.
noise() {
    local count=$1 state=$2 i byte escapes=""
    for ((i = 0; i < count; i++)); do
        state=$(((state * 1103515245 + 12345) & 0x7fffffff))
        printf -v byte '\\x%02x' $(((state >> 16) & 0xff))
        escapes+=$byte
    done
    printf %b "$escapes"
}

le32() {
    local escapes
    printf -v escapes '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 0xff)) $((($1 >> 8) & 0xff)) \
        $((($1 >> 16) & 0xff)) $((($1 >> 24) & 0xff))
    printf %b "$escapes"
}

le16() {
    local escapes
    printf -v escapes '\\x%02x\\x%02x' $(($1 & 0xff)) $((($1 >> 8) & 0xff))
    printf %b "$escapes"
}

# A Cortex-M image: the initial stack pointer and the reset vector, then code.
cortex() {
    le32 "$1"
    le32 "$2"
    noise $(($3 - 8)) "$4"
}

# One Intel HEX record of TYPE at the 16-bit ADDRESS holding the hex digits DATA.
hex_record() {
    local address=$1 type=$2 data=$3 sum i
    sum=$((${#data} / 2 + (address >> 8) + (address & 0xff) + type))
    for ((i = 0; i < ${#data}; i += 2)); do
        sum=$((sum + 16#${data:i:2}))
    done
    printf ':%02X%04X%02X%s%02X\n' $((${#data} / 2)) "$address" "$type" "$data" \
        $(((0x100 - (sum & 0xff)) & 0xff))
}

# The bytes of FILE at ADDRESS as 16-byte data records, after a type 04 record for the upper
# address bits (the images here never cross a 64 KiB boundary).
hex_data() {
    local file=$1 address=$2 digits i
    digits=$(od -An -v -tx1 "$file" | tr -d ' \n' | tr a-f A-F)
    hex_record 0 4 "$(printf '%04X' $((address >> 16)))"
    for ((i = 0; i < ${#digits}; i += 32)); do
        hex_record $(((address + i / 2) & 0xffff)) 0 "${digits:i:32}"
    done
}

# A 32-bit little-endian ARM executable of FILE loaded at ADDRESS, one segment and no sections.
elf() {
    local file=$1 address=$2 entry=$3 size
    size=$(wc -c <"$file")
    printf %b '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    le16 2; le16 40; le32 1; le32 "$entry"; le32 52; le32 0; le32 0x05000000
    le16 52; le16 32; le16 1; le16 0; le16 0; le16 0
    le32 1; le32 84; le32 "$address"; le32 "$address"; le32 "$size"; le32 "$size"; le32 5; le32 4
    cat "$file"
}

cortex 0x20005000 0x080000C1 1200 1 >boot.raw
{
    hex_data boot.raw 0x08000000
    hex_record 0 5 080000C1
    hex_record 0 1 ""
} >boot.hex
elf boot.raw 0x08000000 0x080000C1 >boot.axf
rm boot.raw

cortex 0x20005000 0x080040C1 2000 2 >app.bin
noise 4 3 >config.raw
{
    hex_data app.bin 0x08004000
    hex_data config.raw 0x0800F800
    hex_record 0 5 080040C1
    hex_record 0 1 ""
} >app.hex
rm config.raw

# The next build: two short runs of code changed.
{
    head -c 528 app.bin
    noise 4 4
    tail -c +533 app.bin | head -c $((0x400 - 532))
    noise 3 5
    tail -c +$((0x403 + 1)) app.bin
} >new.bin

cortex 0x20042000 0x100000F7 600 6 >rp2040.raw
elf rp2040.raw 0x10000000 0x100000F7 >app.elf
rm rp2040.raw

{
    cortex 0x20008000 0x000000C1 372 7
    printf '\377%.0s' {1..12}
    noise $((1024 - 384)) 8
} >boot.bin
noise 256 9 >cfg.bin
head -c 500000 /dev/zero >big.bin

cat >flash.csv <<'EOF'
# name,      offset,   size
bootloader,  0x0,      32K
app0,        ,         448K     # right after the bootloader: 0x8000
app1,        ,         448K
config,      0xF0000,  64K
EOF
