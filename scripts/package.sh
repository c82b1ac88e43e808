#!/usr/bin/env bash
# Installs the Debian packages, builds, and makes the program's Debian package with CPack:
# fidelos_VERSION_ARCH.deb in the current folder (or in FIDELOS_PACKAGE_DIR). Install it with
#   sudo apt-get install ./fidelos_*.deb
# No root is needed to make it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FIDELOS_BUILD_DIR:-$root/build}
out=${FIDELOS_PACKAGE_DIR:-$PWD}
"$root/scripts/build.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work")
mkdir -p "$out"
for deb in "$work"/fidelos_*.deb; do
  mv "$deb" "$out/"
  echo "package.sh: $out/$(basename "$deb")"
done
