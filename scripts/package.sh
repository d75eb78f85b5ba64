#!/bin/sh
# Builds the Debian package (build/corvane_<version>_<arch>.deb) and lets
# lintian judge it: an error fails, warnings are printed. Run after
# scripts/build.sh (scripts/test.sh runs it last).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${CORVANE_BUILD_DIR:-$here/build}
rm -f "$build"/corvane_*.deb
cmake --build "$build" --target package >"$build/package.log" 2>&1 || { tail -40 "$build/package.log"; exit 1; }
deb=$(ls "$build"/corvane_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Depends\|Recommends\|Suggests\):/  \1:/p'
# Warnings left on purpose:
#   national-encoding  the workspace's documents, scripts and style sheets are
#                      GBK, as every installation they travel between reads them
lintian --fail-on error --suppress-tags national-encoding "$deb"
echo "lintian: no errors"
