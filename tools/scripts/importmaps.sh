#!/usr/bin/env bash
# Imports every map of the given WAD files or Quake III archives (.pk3) with
# quorlin-level and checks it:
# one line per map (the import's summary and the check's verdict), then the
# count of maps that import sound. Exits 1 when any map does not.
#   importmaps.sh QUORLIN_LEVEL FILE.wad|FILE.pk3...
# Without WAD files it takes Debian's freedoom campaigns.
set -uo pipefail
TOOL=$1
shift
WADS=("$@")
if [ ${#WADS[@]} -eq 0 ]; then
    WADS=(/usr/share/games/doom/freedoom1.wad /usr/share/games/doom/freedoom2.wad)
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

maps=0
sound=0
for wad in "${WADS[@]}"; do
    if ! names=$("$TOOL" import "$wad" --list 2>"$WORK/err"); then
        echo "$wad: $(head -n 1 "$WORK/err")"
        exit 2
    fi
    for map in $names; do
        maps=$((maps + 1))
        "$TOOL" import "$wad" --map "$map" >"$WORK/level.mod" 2>"$WORK/err"
        status=$?
        summary=$(grep -m 1 "^quorlin-level import:" "$WORK/err" | sed 's/^quorlin-level import: //')
        verdict=$(tail -n 1 "$WORK/err" | sed 's/^imported level: //')
        [ "$status" -eq 0 ] && sound=$((sound + 1))
        echo "$(basename "$wad") $map: status $status; $summary; $verdict"
    done
done
echo "$sound of $maps maps import sound"
[ "$sound" -eq "$maps" ]
