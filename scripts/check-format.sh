#!/bin/sh
# Checks that every C++ source of the repository is laid out as the repository's .clang-format
# says (installing clang-format when it is missing); names each file that is not and fails.
# `sh scripts/check-format.sh --fix` rewrites them instead.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/ensure-packages.sh" clang-format
cd "$here"
if [ "${1:-}" = "--fix" ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
    exit 0
fi
# One clang-format for a batch of files, batches on every core: a process for each file took
# half a minute.
if report=$(git ls-files -z '*.cpp' '*.h' |
    xargs -0 -n 32 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 >/dev/null); then
    exit 0
fi
files=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' |
    sort -u)
if [ -z "$files" ]; then
    printf '%s\n' "$report" >&2
else
    for file in $files; do
        echo "not formatted: ${file#"$here"/} (sh scripts/check-format.sh --fix)"
    done
fi
exit 1
