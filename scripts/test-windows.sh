#!/usr/bin/env bash
# Builds Quorvel for Windows (scripts/build-windows.sh), runs every test suite under Wine,
# headless, checks that the Windows quorvel-cli writes the same bytes as the Linux one, and
# installs and uninstalls the setup program silently in a fresh Wine prefix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_WINDOWS_BUILD:-$root/build-windows}"

QUORVEL_WINDOWS_BUILD="$build" "$root/scripts/build-windows.sh"

# A prefix of the run's own, and no attempt to fetch Mono or Gecko into it.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
export WINEPREFIX="$build/wine-tests"
# Four suites at a time: Wine under a full load of parallel suites has been seen to lose a
# merge's output now and then (see the README's Windows section).
(cd "$build" && ctest --output-on-failure -j4 --timeout 900)

# The Linux quorvel-cli to compare with, built from the same tree.
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build/linux" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF \
    -DQUORVEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build/linux" --target quorvel-cli -j"$(nproc)"
"$root/scripts/check-windows-parity.sh" "$build/linux/quorvel-cli" "$build/quorvel-cli.exe"

"$root/scripts/check-windows-installer.sh" "$build"
