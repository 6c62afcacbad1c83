#!/bin/sh
# Builds the program (installing what the build needs) and starts it with the arguments as
# given, which the program reads as its own command line:
#   scripts/run.sh [OPTION]... [--] [FILE]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/packages.sh"
# shellcheck disable=SC2086
"$here/scripts/ensure-packages.sh" $KELVANE_BUILD_PACKAGES
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_TESTS=OFF >/dev/null
cmake --build "$here/build" --target kelvane
exec "$here/build/app/kelvane" "$@"
