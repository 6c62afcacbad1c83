#!/bin/sh
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for SECONDS (60 by default) on a
# copy of its seed corpus. Fails when any target finds an input that breaks it; the input is
# kept as build-fuzz/run/<target>/crash-* (or leak-*, timeout-*, oom-*).
#
#   sh scripts/fuzz.sh [SECONDS]
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/packages.sh"
# shellcheck disable=SC2086
"$here/scripts/ensure-packages.sh" $KELVANE_BUILD_PACKAGES clang libclang-rt-14-dev
build="$here/build-fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELVANE_TESTS=OFF -DKELVANE_FUZZ=ON >/dev/null
# The build-time tools are instrumented too; what they keep until they end is no finding.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" --target fuzz-targets

# The targets that read and write files do so in memory where they can: every settings write
# reaches the disk before it returns, which would make them crawl.
scratch=$(mktemp -d /dev/shm/kelvane-fuzz.XXXXXX 2>/dev/null || mktemp -d "$build/scratch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

targets="fuzz_linebreaks fuzz_profile fuzz_fonfile fuzz_linkscan fuzz_shortencaption \
fuzz_stylestore fuzz_settingsfiles fuzz_utf8art fuzz_saucerecord fuzz_encodingdetect"
failed=""
for target in $targets; do
    run="$build/run/$target"
    rm -rf "$run"
    mkdir -p "$run/corpus" "$run/tmp"
    cp "$here/fuzz/corpus/$target/"* "$run/corpus/"
    echo "== $target: $seconds s"
    if (cd "$run" && TMPDIR="$run/tmp" KELVANE_FUZZ_SCRATCH="$scratch" QT_QPA_PLATFORM=offscreen \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$run/" "$run/corpus" >"$run/log" 2>&1); then
        tail -n 12 "$run/log" | grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss)' || true
    else
        echo "   FOUND a fault: see $run/log and the input kept beside it"
        failed="$failed $target"
    fi
    rm -rf "$scratch"/fuzz-scratch-*
done
if [ -n "$failed" ]; then
    echo "Faults found by:$failed"
    exit 1
fi
echo "No faults found."
