#!/usr/bin/env bash
# Builds static Qt and ISA-L for 64-bit Windows with MinGW-w64 into the cache folder, once.
# The sources come from Debian's own source packages, fetched through a private apt state so
# the machine's apt configuration is never touched.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/windows-cache.sh"
jobs="$(nproc)"

mkdir -p "$WINDOWS_CACHE"
work="$WINDOWS_CACHE/src"
mkdir -p "$work"

# deb-src twins of the machine's own deb sources, in a private apt folder.
private_apt() {
    local apt="$work/apt"
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
    : > "$apt/sources.list"
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >> "$apt/sources.list"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$file" > "$apt/sources.list.d/$(basename "$file")"
    done
    echo "-o Dir::Etc::SourceList=$apt/sources.list -o Dir::Etc::SourceParts=$apt/sources.list.d" \
         "-o Dir::State::Lists=$apt/lists -o Dir::Cache=$apt/cache -o Debug::NoLocking=1"
}

# Unpacks source package $1 into $work and prints its folder; refuses an upstream other than $2.
fetch_source() {
    local package="$1" version="$2" options
    options="$(private_apt)"
    local existing
    existing="$(find "$work" -maxdepth 1 -type d -name "*-$version*" | head -n 1)"
    if [ -n "$existing" ]; then echo "$existing"; return; fi
    # shellcheck disable=SC2086
    apt-get $options update -qq >&2
    # shellcheck disable=SC2086
    (cd "$work" && apt-get $options source -qq "$package" >&2)
    existing="$(find "$work" -maxdepth 1 -type d -name "*-$version*" | head -n 1)"
    if [ -z "$existing" ]; then
        echo "build-windows: $package is not at upstream version $version; update windows-cache.sh" >&2
        exit 1
    fi
    echo "$existing"
}

build_qt() {
    [ -f "$QT_PREFIX/.complete" ] && return
    local source build
    source="$(fetch_source qtbase-opensource-src "$QT_VERSION")"
    build="$work/qt-build"
    rm -rf "$build" "$QT_PREFIX"
    mkdir -p "$build"
    # Debian's copy leaves out the Wacom tablet header, hence no tablet events.
    (cd "$build" && "$source/configure" -prefix "$QT_PREFIX" -opensource -confirm-license \
        -release -static -static-runtime -xplatform win32-g++ \
        -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
        -nomake examples -nomake tests -no-feature-tabletevent -no-feature-sql \
        -no-dbus -no-icu -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype \
        -opengl desktop)
    make -C "$build" -j"$jobs"
    make -C "$build" install
    collect_qt_notices "$source"
    date -u +%FT%TZ > "$QT_PREFIX/.complete"
}

# Qt's licence, the Debian source version it was built from (for the written offer) and the
# notices of the code Qt bundles that the programs link.
collect_qt_notices() {
    local source="$1" part
    mkdir -p "$QT_PREFIX/notices"
    cp "$source/LICENSE.LGPL3" "$QT_PREFIX/notices/Qt-LICENSE.LGPL3.txt"
    cp "$source/LICENSE.GPL3" "$QT_PREFIX/notices/Qt-LICENSE.GPL3.txt"
    debian_version "$source" > "$QT_PREFIX/debian-source-version"
    for part in zlib libpng pcre2 harfbuzz-ng freetype double-conversion md4c tinycbor; do
        find "$source/src/3rdparty/$part" -maxdepth 2 -type f \
            \( -iname 'LICEN[CS]E*' -o -iname 'COPYING*' -o -iname '*-LICENSE.txt' \) |
            while read -r file; do
                cp "$file" "$QT_PREFIX/notices/$part-$(basename "$file" .txt).txt"
            done
    done
}

# The Debian version of the source package unpacked at $1, from its changelog.
debian_version() {
    (cd "$1" && dpkg-parsechangelog -S Version)
}

build_isal() {
    [ -f "$ISAL_PREFIX/.complete" ] && return
    local source
    source="$(fetch_source libisal "$ISAL_VERSION")"
    rm -rf "$ISAL_PREFIX"
    make -C "$source" -f Makefile.unx arch=mingw AS=nasm -j"$jobs" lib
    mkdir -p "$ISAL_PREFIX/lib/pkgconfig" "$ISAL_PREFIX/include/isa-l"
    cp "$source/bin/isa-l.a" "$ISAL_PREFIX/lib/libisal.a"
    cp "$source/include/"*.h "$ISAL_PREFIX/include/isa-l/"
    cp "$source/isa-l.h" "$ISAL_PREFIX/include/" 2>/dev/null || cp "$source/include/isa-l.h" "$ISAL_PREFIX/include/" 2>/dev/null || true
    cp "$source/LICENSE" "$ISAL_PREFIX/LICENSE"
    debian_version "$source" > "$ISAL_PREFIX/debian-source-version"
    cat > "$ISAL_PREFIX/lib/pkgconfig/libisal.pc" <<PC
prefix=$ISAL_PREFIX
Name: libisal
Description: Intel(R) Intelligent Storage Acceleration Library, for MinGW-w64
Version: $ISAL_VERSION
Libs: -L\${prefix}/lib -lisal
Cflags: -I\${prefix}/include
PC
    date -u +%FT%TZ > "$ISAL_PREFIX/.complete"
}

build_isal
build_qt
# A cache from before the notices were collected gets them from the unpacked source.
if [ ! -d "$QT_PREFIX/notices" ]; then
    collect_qt_notices "$(fetch_source qtbase-opensource-src "$QT_VERSION")"
fi
[ -f "$ISAL_PREFIX/debian-source-version" ] ||
    debian_version "$(fetch_source libisal "$ISAL_VERSION")" > "$ISAL_PREFIX/debian-source-version"
