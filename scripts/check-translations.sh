#!/usr/bin/env bash
# Fails when a catalogue under translations/ lacks a finished translation of a window text, or
# still holds one whose text is gone. lupdate never fails and rewrites its file in place, so it
# runs on a copy of each catalogue; the catalogues in the tree are left as they are.
set -euo pipefail
lupdate=${1:-lupdate}
cd "$(dirname "$0")/.."

copies=$(mktemp -d)
trap 'rm -rf "$copies"' EXIT
status=0
for catalogue in translations/*.ts; do
    copy="$copies/$(basename "$catalogue")"
    cp "$catalogue" "$copy"
    "$lupdate" -silent -I . -locations none formats window -ts "$copy"
    if grep -n -B2 -E 'type="(unfinished|vanished|obsolete)"' "$copy"; then
        echo "$catalogue: texts above are new, changed or gone; update it with" \
             "'lupdate -I . -locations none formats window -ts $catalogue' and translate them" >&2
        status=1
    fi
done
exit $status
