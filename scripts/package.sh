#!/bin/sh
# Builds a release of the program (installing what the build needs) and makes the Debian
# package of it: build-release/kelvane_VERSION_ARCH.deb, to install with
#   sudo apt install ./build-release/kelvane_*.deb
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/packages.sh"
# shellcheck disable=SC2086
"$here/scripts/ensure-packages.sh" $KELVANE_PACKAGE_PACKAGES
build="$here/build-release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF >/dev/null
cmake --build "$build"
cd "$build"
cpack -G DEB
