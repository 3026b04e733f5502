#!/usr/bin/env bash
# Fails when a file includes a layer above its own, or one of its peers: io < formats < merge <
# cli, window. Includes between project files name their folder, so the folder is the layer.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
    case "$1" in
        io) echo 0 ;;
        formats) echo 1 ;;
        merge) echo 2 ;;
        cli | window) echo 3 ;;
        *) echo -1 ;;
    esac
}

status=0
for layer in io formats merge cli window; do
    while IFS=: read -r file line text; do
        target=$(sed -E 's/.*#include "([^"]*)".*/\1/' <<<"$text")
        case "$target" in
            ui_*.h | *.moc) [ "$layer" = window ] && continue ;;
        esac
        folder=${target%%/*}
        if [ "$folder" = "$target" ]; then
            echo "$file:$line: include \"$target\" does not name its folder"
            status=1
        elif [ "$folder" != "$layer" ] && [ "$(rank "$folder")" -ge "$(rank "$layer")" ]; then
            echo "$file:$line: $layer/ may not include $folder/ (\"$target\")"
            status=1
        fi
    done < <(grep -rnE '^\s*#\s*include\s+"' "$layer" --include='*.h' --include='*.cpp' || true)
    if [ "$layer" != window ] \
        && grep -rnE '#\s*include\s+<(QtWidgets|QtGui)?/?Q(Widget|Dialog|MessageBox|ProgressDialog|FileDialog|Application|MainWindow|LineEdit|PushButton|TextEdit|Label)\b' \
            "$layer" --include='*.h' --include='*.cpp'; then
        echo "$layer/ includes a widget header"
        status=1
    fi
done
exit $status
