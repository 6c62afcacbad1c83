#!/bin/sh
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer, warnings
# as errors (installing what the build needs), and runs every test headless.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/packages.sh"
# shellcheck disable=SC2086
"$here/scripts/ensure-packages.sh" $KELVANE_TEST_PACKAGES
build="$here/build-tests"
# clang compiles the sanitized tree in little more than half g++'s time, and loads a
# precompiled header in a fraction of it (g++ reads all 200 MB of it for every file). Line
# tables (-g1) are what the sanitizers' reports need, at a sixth less compile time than full
# debug information.
# A folder configured for another compiler starts anew: CMake would otherwise drop its cache
# and every option below with it, and build the tests without the sanitizers.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DKELVANE_TESTS=ON -DKELVANE_SANITIZE=ON -DKELVANE_WERROR=ON -DKELVANE_UNITY_BUILD=ON >/dev/null
cmake --build "$build"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
