#!/usr/bin/env bash
# The visibility passes' cost in instructions, which noise cannot move: the
# timedemo of a walk runs under valgrind's callgrind with collection only
# inside a pass (DesignedPass::Run, ExactPass::Run), and the instructions
# are divided by the frames, the cells entered, the portals classified and
# the plane distances the timedemo counts. The walk is docs/timedemo-walk.rpy
# on the shipped level, the 24 x 24 open hall and, where freedoom2.wad is
# installed, MAP01 and MAP12 from their player starts.
#   passcost.sh [BUILD_DIR]   (default: build)
# valgrind comes with every machine of this project's kind; the figures are
# those of that build (RelWithDebInfo by default).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(cd "$HERE/../.." && pwd)
BUILD=$(realpath "${1:-$SOURCE/build}")
BENCH="$BUILD/quorlin-bench"
LEVEL_TOOL="$BUILD/quorlin-level"
WALK="$SOURCE/docs/timedemo-walk.rpy"
FREEDOOM2=/usr/share/games/doom/freedoom2.wad
command -v valgrind >/dev/null || { echo "passcost.sh: needs valgrind (apt-get install valgrind)" >&2; exit 2; }
[ -x "$BENCH" ] && [ -x "$LEVEL_TOOL" ] || { echo "passcost.sh: no quorlin-bench or quorlin-level in $BUILD" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# name, level file, start options
LEVELS=("shipped|$SOURCE/levels/TestLevel.mod|")
"$LEVEL_TOOL" gen --shape open-hall-24 > "$WORK/hall.mod"
LEVELS+=("hall 24 x 24|$WORK/hall.mod|")
if [ -f "$FREEDOOM2" ]; then
    for map in MAP01 MAP12; do
        "$LEVEL_TOOL" import "$FREEDOOM2" --map "$map" > "$WORK/$map.mod" 2>"$WORK/$map.txt" || continue
        start=$(sed -n 's/.*\(--start [-0-9. ]*\)$/\1/p' "$WORK/$map.txt" | tail -n 1)
        LEVELS+=("$map|$WORK/$map.mod|$start")
    done
fi

# A number the timedemo's report gives after a label.
figure() { sed -n "s/^  $1 *\(mean \)\{0,1\}\([0-9.]*\).*/\2/p" "$2" | head -n 1; }

printf "%-13s %-8s %10s %10s %10s %10s %10s\n" level pass "ins/frame" "ins/cell" "ins/portal" "ins/plane" "cells"
for entry in "${LEVELS[@]}"; do
    IFS='|' read -r name level start <<<"$entry"
    for pass in designed exact; do
        # shellcheck disable=SC2086 # the start is words
        valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.out" --toggle-collect='*Pass::Run*' \
            "$BENCH" timedemo "$WALK" "$level" --pass "$pass" $start >"$WORK/report.txt" 2>"$WORK/valgrind.txt" ||
            { echo "passcost.sh: the timedemo failed on $name ($pass)" >&2; cat "$WORK/valgrind.txt" >&2; exit 1; }
        instructions=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$WORK/cg.out")
        frames=$(figure frames "$WORK/report.txt")
        cells=$(figure "cells entered per frame" "$WORK/report.txt")
        portals=$(figure "portals classified \/ frame" "$WORK/report.txt")
        planes=$(figure "plane distances \/ frame" "$WORK/report.txt")
        awk -v n="$name" -v p="$pass" -v i="$instructions" -v f="$frames" -v c="$cells" -v o="$portals" -v l="$planes" \
            'BEGIN { pf = i / f; printf "%-13s %-8s %10.0f %10.0f %10.0f %10.1f %10.2f\n", n, p, pf, pf / c,
                     (o > 0 ? pf / o : 0), (l > 0 ? pf / l : 0), c }'
    done
done
