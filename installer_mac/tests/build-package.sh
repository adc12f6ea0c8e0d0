#!/usr/bin/env bash
# build-package.sh <build dir> <cpack> <output dir>: the Debian package of the built tree, as the README builds
# it (nothing is compiled: cpack packs what the build left). The package tests use the one .deb it leaves.
set -euo pipefail
build=$1
cpack=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
rm -rf "$out/_CPack_Packages"
ls "$out"/twqz*.deb
