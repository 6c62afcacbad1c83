#!/bin/sh
# Builds a release of the program (installing what the build needs) and makes the Debian
# package of it: build-release/kelvane_VERSION-RELEASE_ARCH.deb, to install with
#   sudo apt install ./build-release/kelvane_*.deb
# The compiler and linker flags are Debian's own (dpkg-buildflags, every hardening feature
# on), as a package of Debian's archive is built with them.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/packages.sh"
# shellcheck disable=SC2086
"$here/scripts/ensure-packages.sh" $KELVANE_PACKAGE_PACKAGES
build="$here/build-release"
cd "$here"
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build"
cd "$build"
cpack -G DEB
