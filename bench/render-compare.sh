#!/bin/sh
# kelvane-render beside ansilove on the same files, each drawing every file into a PNG:
#   bench/render-compare.sh RENDER WORK_FOLDER RUNS FILE...
# ansilove reads a file as text by its name, so it is given copies named .nfo. Prints three
# rows: the time per file with one process a file (the best of RUNS rounds, the two programs
# taking turns), kelvane-render's --batch throughput beside ansilove's one process a file, and
# the bytes of all pictures. ansilove's column says "not installed" when it is missing.
set -eu
render=$1 work=$2 runs=$3
shift 3
[ $# -gt 0 ] || { echo "render-compare: no files" >&2; exit 2; }

rm -rf "$work/in" "$work/peer-in" "$work/out" "$work/peer-out" "$work/batch"
mkdir -p "$work/in" "$work/peer-in" "$work/out" "$work/peer-out" "$work/batch"
count=0
for file in "$@"; do
    count=$((count + 1))
    name=$(printf 'file-%04d' "$count")
    cp "$file" "$work/in/$name.txt"
    cp "$file" "$work/peer-in/$name.nfo"
done
peer=$(command -v ansilove || true)

now() { date +%s%N; }
# The nanoseconds one process a file takes for all files: $1 the program's kind.
each_file() {
    start=$(now)
    if [ "$1" = kelvane ]; then
        for file in "$work"/in/*.txt; do
            name=${file##*/}
            "$render" "$file" "$work/out/${name%.txt}.png"
        done
    else
        for file in "$work"/peer-in/*.nfo; do
            name=${file##*/}
            "$peer" -q -o "$work/peer-out/${name%.nfo}.png" "$file" >/dev/null
        done
    fi
    echo $(($(now) - start))
}
least() { if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi; }

own="" other="" batch=""
round=0
while [ "$round" -lt "$runs" ]; do
    round=$((round + 1))
    own=$(least "$own" "$(each_file kelvane)")
    [ -n "$peer" ] && other=$(least "$other" "$(each_file peer)")
    start=$(now)
    "$render" --batch "$work/batch" "$work"/in/*.txt
    batch=$(least "$batch" $(($(now) - start)))
done

bytes() { cat "$1"/*.png | wc -c; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v t="$1" -v n="$count" 'BEGIN { printf "%.1f ms", t / n / 1e6 }'; }
rate() { awk -v t="$1" -v n="$count" 'BEGIN { printf "%.0f files/s", n / (t / 1e9) }'; }

own_bytes=$(bytes "$work/out")
printf '%-34s %18s %18s %8s  %s\n' "kelvane-render beside ansilove" "kelvane-render" "ansilove" \
    "ratio" "target"
if [ -n "$peer" ]; then
    other_bytes=$(bytes "$work/peer-out")
    printf '%-34s %18s %18s %8s  %s\n' "time per file, one process each" "$(ms "$own")" \
        "$(ms "$other")" "$(ratio "$own" "$other")" "<= 0.50"
    printf '%-34s %18s %18s %8s  %s\n' "batch throughput (ansilove: each)" "$(rate "$batch")" \
        "$(rate "$other")" "$(ratio "$other" "$batch")" ">= 4.00"
    printf '%-34s %18s %18s %8s  %s\n' "total picture bytes" "$own_bytes" "$other_bytes" \
        "$(ratio "$own_bytes" "$other_bytes")" "<= 1.00"
else
    printf '%-34s %18s %18s\n' "time per file, one process each" "$(ms "$own")" "not installed"
    printf '%-34s %18s %18s\n' "batch throughput (ansilove: each)" "$(rate "$batch")" \
        "not installed"
    printf '%-34s %18s %18s\n' "total picture bytes" "$own_bytes" "not installed"
fi
