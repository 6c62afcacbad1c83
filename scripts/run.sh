#!/bin/sh
# Builds the program (installing what the build needs) and starts it, with an optional file:
#   scripts/run.sh [FILE]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/packages.sh"
# shellcheck disable=SC2086
"$here/scripts/ensure-packages.sh" $KELVANE_BUILD_PACKAGES
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_TESTS=OFF >/dev/null
cmake --build "$here/build" --target kelvane
if [ $# -gt 0 ]; then
    exec "$here/build/app/kelvane" -- "$@"
fi
exec "$here/build/app/kelvane"
