#!/usr/bin/env bash
# Formats the project's C++ files (every .cpp and .h that git tracks) with the
# house style of .clang-format, in place. With --check it changes nothing and
# lists the files that do not follow the style, exiting non-zero when there
# are any. Needs clang-format 14 (Debian's clang-format-14): other versions
# break some lines differently.
#   tools/scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/../.."

FORMAT=$(command -v clang-format-14 || true)
if [ -z "$FORMAT" ]; then
    echo "format.sh: clang-format-14 not found (Debian: apt-get install clang-format-14)" >&2
    exit 2
fi

case "${1:-}" in
    "")
        git ls-files -z '*.cpp' '*.h' | xargs -0 "$FORMAT" -i --style=file
        ;;
    --check)
        status=0
        while IFS= read -r -d '' file; do
            "$FORMAT" --style=file "$file" | cmp -s - "$file" || { echo "$file"; status=1; }
        done < <(git ls-files -z '*.cpp' '*.h')
        exit $status
        ;;
    *)
        echo "usage: tools/scripts/format.sh [--check]" >&2
        exit 2
        ;;
esac
