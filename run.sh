#!/usr/bin/env bash
# Installs what is missing, builds a Release build into build/ and starts the window from here.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target quorvel quorvel-cli

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: start it from a desktop session, or run 'xvfb-run build/quorvel'." >&2
    exit 1
fi
# The merge keeps its scratch files in temp/ under the directory it starts in when there is one,
# else in ~/.cache/Quorvel/temp; a temp/ here keeps them beside the build, ignored by git.
mkdir -p temp
exec build/quorvel "$@"
