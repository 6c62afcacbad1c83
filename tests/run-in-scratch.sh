#!/bin/sh
# Runs one test program headless inside a fresh scratch folder, which stands in for the
# home, temporary, runtime and configuration folders, so no test touches the real ones.
set -eu
scratch=$1
shift
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/tmp" "$scratch/runtime" "$scratch/work"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" TMPDIR="$scratch/tmp" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
export XDG_DATA_HOME="$scratch/home/.local/share"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0}"
cd "$scratch/work"
exec "$@"
