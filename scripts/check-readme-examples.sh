#!/usr/bin/env bash
# Runs every console example of the README, in order, in the directory of inputs that
# docs/examples/make-examples.sh writes, and fails where a command prints other lines than the
# README shows. The README runs them in /tmp/ex; here they run in a temporary directory, which
# the output then calls /tmp/ex. The layout the README shows must be the flash.csv they read.
# Usage: check-readme-examples.sh QUORVEL-CLI
set -euo pipefail
cli=$(realpath "${1:?usage: $0 QUORVEL-CLI}")
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/blocks"
ln -s "$cli" "$work/bin/quorvel-cli"
docs/examples/make-examples.sh "$work/ex"

# Each console block becomes its lines as shown (N.shown) and a script (N.sh) that prints every
# command as shown, then runs it with its standard error into the same stream. The exit status
# is carried over the echo of the next command, for an example that shows "echo $?".
awk -v out="$work/blocks" '
    /^```console$/ { block++; shown = out "/" block ".shown"; script = out "/" block ".sh"
                     print "status=0" > script; inside = 1; next }
    /^```csv$/ { csv = 1; next }
    /^```/ { inside = 0; csv = 0; next }
    csv { print > (out "/layout.csv") }
    !inside { next }
    { print > shown }
    command == "" && !/^\$ / { next }
    {
        command = command (command == "" ? substr($0, 3) : "\n" $0)
        echoed = echoed $0 "\n"
        if (/\\$/) next
        printf "cat <<'\''SHOWN'\''\n%sSHOWN\n(exit $status); { %s\n} 2>&1; status=$?\n",
               echoed, command > script
        command = ""; echoed = ""
    }
' README.md

status=0
if ! diff -u "$work/blocks/layout.csv" "$work/ex/flash.csv"; then
    echo "README.md: the layout shown is not the flash.csv of docs/examples/make-examples.sh" >&2
    status=1
fi
for script in "$work"/blocks/*.sh; do
    block=${script%.sh}
    (cd "$work/ex" && PATH="$work/bin:$PATH" bash "$script") 2>&1 | sed "s|$work/ex|/tmp/ex|g" \
        >"$block.ran"
    if ! diff -u "$block.shown" "$block.ran"; then
        echo "README.md: console example $(basename "$block") prints other lines (+) than shown (-)" >&2
        status=1
    fi
done
exit $status
