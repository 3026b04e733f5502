#!/usr/bin/env bash
# Makes quorvel-VERSION-windows-x64.zip and quorvel-VERSION-setup-x64.exe in the Windows build
# folder $1 from the programs built there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/windows-cache.sh"
build="$1"
version="$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
qt_debian="$(cat "$QT_PREFIX/debian-source-version")"
stage="$build/package/quorvel-$version-windows-x64"
zip="$build/quorvel-$version-windows-x64.zip"
setup="$build/quorvel-$version-setup-x64.exe"

# Notepad shows either line end today, but older Windows shows only CR LF.
to_crlf() { sed 's/\r*$/\r/'; }
fill_in() {
    sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/$QT_VERSION/g" \
        -e "s/@ISAL_VERSION@/$ISAL_VERSION/g" -e "s/@QT_DEBIAN_VERSION@/$qt_debian/g" "$1" | to_crlf
}

rm -rf "$build/package"
mkdir -p "$stage/licenses"
cp "$build/quorvel.exe" "$build/quorvel-cli.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/quorvel.exe" "$stage/quorvel-cli.exe"
fill_in "$root/packaging/windows/README.txt.in" > "$stage/README.txt"
licenses="$stage/licenses"
to_crlf < "$root/LICENSE" > "$licenses/Quorvel-LICENSE.txt"
fill_in "$root/packaging/windows/Qt-NOTICE.txt.in" > "$licenses/Qt-NOTICE.txt"
for notice in "$QT_PREFIX/notices/"*; do
    to_crlf < "$notice" > "$licenses/$(basename "$notice")"
done
to_crlf < "$ISAL_PREFIX/LICENSE" > "$licenses/ISA-L-LICENSE.txt"
to_crlf < /usr/share/doc/mingw-w64-common/copyright > "$licenses/MinGW-w64-runtime-and-winpthreads.txt"
to_crlf < /usr/share/doc/gcc-mingw-w64-base/copyright > "$licenses/GCC-runtime-libraries.txt"

rm -f "$zip"
(cd "$build/package" && zip -qr9 "$zip" "$(basename "$stage")")

# The installer installs and uninstalls exactly the staged files, each by name.
: > "$build/package/install-files.nsh"
: > "$build/package/uninstall-files.nsh"
(cd "$stage" && find . -type f | sort) | while read -r file; do
    relative="${file#./}"
    name="${relative//\//\\}"
    folder="$(dirname "$relative")"
    [ "$folder" = . ] && folder="" || folder="\\${folder//\//\\}"
    echo "SetOutPath \"\$INSTDIR$folder\"" >> "$build/package/install-files.nsh"
    echo "File \"$stage/$relative\"" >> "$build/package/install-files.nsh"
    echo "Delete \"\$INSTDIR\\$name\"" >> "$build/package/uninstall-files.nsh"
done
echo "RMDir \"\$INSTDIR\\licenses\"" >> "$build/package/uninstall-files.nsh"
makensis -V2 -DVERSION="$version" -DOUTFILE="$setup" -DFILES="$build/package" \
    -DICON="$build/packaging/windows/quorvel.ico" "$root/packaging/windows/quorvel.nsi"

echo "build-windows: $zip ($(du -h "$zip" | cut -f1))"
echo "build-windows: $setup ($(du -h "$setup" | cut -f1))"
