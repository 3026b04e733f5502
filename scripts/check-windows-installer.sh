#!/usr/bin/env bash
# Installs the setup program of the Windows build folder $1 silently into a fresh Wine prefix,
# runs the installed quorvel-cli.exe, uninstalls silently and checks that every installed file
# and the Add/Remove Programs entry are gone, and that a user's bin_path.ini stays.
set -euo pipefail
build="$1"
wine_loader=/usr/lib/wine/wine64
setup="$(ls "$build"/quorvel-*-setup-x64.exe)"
version="$(basename "$setup" | sed 's/^quorvel-\(.*\)-setup-x64.exe$/\1/')"

export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
export WINEPREFIX="$build/wine-installer"
rm -rf "$WINEPREFIX"
wine() { "$wine_loader" "$@"; }
fail() { echo "check-windows-installer: $*" >&2; exit 1; }

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel'
folder="$WINEPREFIX/drive_c/Program Files/Quorvel"

wine "$setup" /S
[ -f "$folder/quorvel.exe" ] && [ -f "$folder/quorvel-cli.exe" ] && [ -f "$folder/README.txt" ] ||
    fail "the programs were not installed into $folder"
printed="$(wine "$folder/quorvel-cli.exe" --version | tr -d '\r')"
[ "$printed" = "quorvel-cli $version" ] || fail "the installed quorvel-cli printed '$printed'"
for value in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString InstallLocation; do
    wine reg query "$key" /v "$value" >/dev/null 2>&1 || fail "the uninstall entry lacks $value"
done

# The uninstaller copies itself to the temporary folder and returns at once, as it does for a
# user. Its "_?=INSTDIR", which would keep it in place, is taken only unquoted, and Wine quotes
# an argument holding a blank ("Program Files"): the check waits for the prefix's processes to end.
echo "[set]" > "$folder/bin_path.ini"
wine "$folder/uninstall.exe" /S
/usr/lib/wine/wineserver -w
left="$(cd "$folder" && find . -type f | sort)"
[ "$left" = "./bin_path.ini" ] || fail "the uninstaller left: $left"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is still registered"; fi
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvel" ] ||
    fail "the Start-menu shortcuts are still there"
echo "check-windows-installer: installed, ran quorvel-cli $version, uninstalled cleanly"
