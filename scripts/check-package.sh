#!/usr/bin/env bash
# Builds the Debian package, runs lintian, desktop-file-validate and appstreamcli on it, unpacks
# it into a temporary root and runs the unpacked quorvel-cli.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/install-deps.sh lintian desktop-file-utils appstream

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target package
package=$(ls build/quorvel_*_amd64.deb)

echo "== lintian $package"
lintian --fail-on error,warning "$package"
echo "== desktop-file-validate"
desktop-file-validate window/io.github.quorvel.Quorvel.desktop
echo "== appstreamcli validate"
appstreamcli validate --no-net window/io.github.quorvel.Quorvel.metainfo.xml

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$package" "$root"
echo "== $root/usr/bin/quorvel-cli --version"
"$root/usr/bin/quorvel-cli" --version
echo "All package checks passed."
