# Sourced by build-windows.sh, test-windows.sh and CI: the versions the Windows build is made
# against and the cache folder that holds them once built.
QT_VERSION=5.15.8
ISAL_VERSION=2.30.0
WINDOWS_CACHE="${QUORVEL_WINDOWS_CACHE:-$HOME/.cache/quorvel-windows}"
QT_PREFIX="$WINDOWS_CACHE/qt-$QT_VERSION-mingw-static"
ISAL_PREFIX="$WINDOWS_CACHE/isal-$ISAL_VERSION-mingw"

# True when both libraries were built and installed completely (the stamp is written last).
windows_cache_ready() {
    [ -f "$QT_PREFIX/.complete" ] && [ -f "$ISAL_PREFIX/.complete" ]
}
