#!/bin/sh
# Writes the quorvel-cli manual page from the program's own help texts, with the sections of
# docs/quorvel-cli.h2m added, so that the page describes the command line as it is built.
# Usage: make-cli-manpage.sh QUORVEL-CLI EXTRA.h2m OUTPUT.1
set -eu
cli=$1
extra=$2
output=$3
include=$(mktemp)
trap 'rm -f "$include"' EXIT

for command in merge verify crc; do
    printf '[%s COMMAND]\n.nf\n' "$(printf %s "$command" | tr a-z A-Z)"
    # Kept as printed; backslashes and lines that start like roff requests are escaped.
    "$cli" "$command" --help | sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"
    printf '.fi\n\n'
done >"$include"
cat "$extra" >>"$include"

help2man --no-info --no-discard-stderr --section=1 \
    --name="merge firmware images into one flash image" \
    --include="$include" --output="$output" "$cli"
