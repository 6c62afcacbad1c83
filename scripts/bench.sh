#!/bin/sh
# Builds the program and the benchmarks (installing what they need), runs them all on a
# virtual X display and prints one table: the micro-benchmarks beside memcpy, then the
# program beside plain Qt programs, then kelvane-render beside ansilove, with the ratios and the
# targets.
#   scripts/bench.sh [--quick] [--runs N] [--corpus FOLDER]
# --quick: 3 runs per end-to-end case (instead of 5) and short micro-benchmarks.
# --corpus: the text art files kelvane-render and ansilove draw (default $KELVANE_BENCH_CORPUS,
# else /work/shared/corpus when it is there); without them, generated release notes.
# The table is also kept in bench-results/ (latest.txt and one file per run).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/packages.sh"

runs=5
corpus=${KELVANE_BENCH_CORPUS:-/work/shared/corpus}
micro="--benchmark_min_time=0.2 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true"
while [ $# -gt 0 ]; do
    case "$1" in
    --quick) runs=3; micro="--benchmark_min_time=0.05" ;;
    --runs) shift; runs="$1" ;;
    --corpus) shift; corpus="$1" ;;
    *) echo "usage: scripts/bench.sh [--quick] [--runs N] [--corpus FOLDER]" >&2; exit 2 ;;
    esac
    shift
done

# shellcheck disable=SC2086
"$here/scripts/ensure-packages.sh" $KELVANE_BENCH_PACKAGES
# shellcheck disable=SC2086
"$here/scripts/ensure-packages.sh" $KELVANE_BENCH_PEER_PACKAGES ||
    echo "ansilove could not be installed: kelvane-render is measured alone." >&2

build="$here/build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_BENCH=ON \
    -DKELVANE_TESTS=OFF -DKELVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" --target kelvane kelvane-render bench-fixtures bench-micro \
    bench-empty-window bench-plainedit bench-e2e

# Everything the runs write stays in the build folder.
work="$build/bench-work"
rm -rf "$work/tmp" "$work/runtime"
mkdir -p "$work/tmp" "$work/runtime" "$here/bench-results"
chmod 700 "$work/runtime"
"$build/bench/bench-fixtures" "$build/bench-data"

echo "Micro-benchmarks..." >&2
# shellcheck disable=SC2086
TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen \
    "$build/bench/bench-micro" $micro --benchmark_color=false --summary "$work/micro.txt" \
    >"$work/micro-full.txt" 2>&1 || { cat "$work/micro-full.txt" >&2; exit 1; }

echo "End to end, $runs runs per case..." >&2
TMPDIR="$work/tmp" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -br" \
    "$build/bench/bench-e2e" --fixtures "$build/bench-data" --work "$work" --runs "$runs" \
    --empty "$build/bench/bench-empty-window" --plain "$build/bench/bench-plainedit" \
    --kelvane "$build/app/kelvane" --peer nfoview \
    --micro-summary "$work/micro.txt" --out "$work/e2e.txt" >/dev/null

echo "kelvane-render beside ansilove..." >&2
set --
if [ -d "$corpus" ]; then
    for file in "$corpus"/*; do [ -f "$file" ] && set -- "$@" "$file"; done
fi
if [ $# -gt 0 ]; then
    files="$# files of $corpus"
else
    set -- "$build"/bench-data/render/*.nfo
    files="$# generated release notes"
fi
{
    echo "kelvane-render beside ansilove: $files, best of $runs rounds"
    "$here/bench/render-compare.sh" "$build/tools/kelvane-render" "$work/render" "$runs" "$@"
} >"$work/render.txt"

stamp=$(date -u +%Y%m%d-%H%M%S)
table="$here/bench-results/bench-$stamp.txt"
{
    echo "Benchmarks of $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo "this tree")" \
        "on $(nproc) cores ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1))," \
        "load average $(cut -d ' ' -f 1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo
    grep -v '^target: ' "$work/micro.txt"
    echo
    cat "$work/e2e.txt"
    echo
    cat "$work/render.txt"
} >"$table"
cp "$table" "$here/bench-results/latest.txt"
cat "$table"
