#!/usr/bin/env bash
# Builds Quorvel for 64-bit Windows on Debian: installs what is missing, builds static Qt and
# ISA-L once into the cache (QUORVEL_WINDOWS_CACHE, default ~/.cache/quorvel-windows), cross-builds
# both programs and the test suites, and makes the portable zip and the installer in the build
# folder (QUORVEL_WINDOWS_BUILD, default build-windows).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/windows-cache.sh"
build="${QUORVEL_WINDOWS_BUILD:-$root/build-windows}"
wine_loader=/usr/lib/wine/wine64

"$root/scripts/install-deps.sh" cmake make pkg-config dpkg-dev g++-mingw-w64-x86-64-posix nasm \
    qtbase5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n librsvg2-bin icoutils \
    nsis zip wine64 xvfb
"$root/scripts/build-windows-toolchain.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DQUORVEL_WINDOWS_QT="$QT_PREFIX" -DQUORVEL_WINDOWS_ISAL="$ISAL_PREFIX" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_loader" >/dev/null
cmake --build "$build" -j"$(nproc)"

"$root/scripts/package-windows.sh" "$build"
