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
bad=0
for file in $(git ls-files '*.cpp' '*.h'); do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file (sh scripts/check-format.sh --fix)"
        bad=1
    fi
done
exit $bad
