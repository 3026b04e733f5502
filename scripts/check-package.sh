#!/usr/bin/env bash
# Builds the two Debian packages, runs lintian on each and desktop-file-validate and appstreamcli
# on the window's files, unpacks quorvel-cli alone into a temporary root and runs it there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/install-deps.sh lintian desktop-file-utils appstream

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target package
# This version's packages only: a build tree may still hold those of an earlier one.
version="$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
for package in "build/quorvel-cli_${version}_amd64.deb" "build/quorvel_${version}_amd64.deb"; do
    echo "== lintian $package"
    lintian --fail-on error,warning "$package"
done
echo "== desktop-file-validate"
desktop-file-validate window/io.github.quorvel.Quorvel.desktop
echo "== appstreamcli validate"
appstreamcli validate --no-net window/io.github.quorvel.Quorvel.metainfo.xml

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "build/quorvel-cli_${version}_amd64.deb" "$root"
echo "== $root/usr/bin/quorvel-cli --version"
"$root/usr/bin/quorvel-cli" --version
echo "All package checks passed."
