# How far the portal visibility pass can be trusted: quorlin-vischeck compares
# the cells the pass enters with a depth-tested picture of every cell, for
# seeded random placements on the shipped level and on a generated 4 x 4
# grid. The test fails when the tool fails, or when the pass wrongly culls
# more than the pass's own approximations cost.
#
# Measured with `quorlin-vischeck TestLevel.mod grid.mod --placements 1200
# --seed 7` (Mesa llvmpipe, 600 x 600):
#   level      missed pixels   placements with misses   not from the grazing rule
#   shipped    0.5373%         1.58%                    0.0000%
#   4 x 4 grid 1.0367%         2.67%                    0.0000%
# (15000 placements, seed 99: 0.52% / 1.69% and 0.91% / 2.60%.)
# Every miss comes from the rule for a portal of the camera's own cell that
# some corner rays run away from (grazing): it is seen through whole only if
# it faces the camera and its centre lies more than 0.45 ahead, otherwise not
# at all. Standing near a doorway and looking through it at an angle loses the
# cell behind, at worst the whole picture; each such placement costs up to
# 0.08% of the pixels here, so the pixel limits leave room for a handful more.
# Any miss the grazing rule does not explain is a fault of the traversal (a
# build that drops deeper straddling portals shows 0.07% and 0.02% of such
# pixels, and 6.6% and 4.9% of placements with misses); the limit there only
# leaves room for single-pixel cracks where wall pieces meet the floor.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" vischeck

TOOL="$BUILD_DIR/quorlin-vischeck"
PLACEMENTS=1200
SEED=7
# level file, then limits in percent: missed pixels, placements with misses,
# missed pixels not from the grazing rule.
LIMITS=("TestLevel.mod 1.0 3.0 0.001" "grid.mod 1.75 4.0 0.001")

[ -x "$TOOL" ] || fail "no $TOOL"
"$BUILD_DIR/quorlin-level" gen --grid 4 4 > "$WORK/grid.mod" || fail "quorlin-level gen --grid 4 4 failed"

# Bad input: one line on standard error and a non-zero status.
( cd "$WORK" && "$TOOL" missing.mod ) >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" && fail "a missing level was accepted"
[ "$(wc -l < "$WORK/stderr.txt")" -eq 1 ] || fail "a missing level gave no single error line"
( cd "$WORK" && "$TOOL" --placements 0 ) >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" && fail "--placements 0 was accepted"
[ "$(wc -l < "$WORK/stderr.txt")" -eq 1 ] || fail "--placements 0 gave no single error line"

quorlin_start_xvfb || fail "Xvfb did not start"
( cd "$WORK" && timeout 60 "$TOOL" TestLevel.mod grid.mod --placements "$PLACEMENTS" --seed "$SEED" \
    --save-worst "$SHOTS" ) >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" || fail "quorlin-vischeck failed"

# A percentage after the given words in a summary line.
share() { sed -n "s/.*$1 \([0-9.]*\)%.*/\1/p" <<<"$2"; }
within() { awk -v s="$1" -v l="$2" 'BEGIN { exit !(s != "" && s <= l) }'; }

for entry in "${LIMITS[@]}"; do
    read -r level pixels placements unexplained <<<"$entry"
    line=$(grep "^$level: $PLACEMENTS placements" "$WORK/stdout.txt") || fail "no summary line for $level"
    echo "$line"
    value=$(share "missed pixels" "$line")
    within "$value" "$pixels" || fail "$level: $value% of the pixels missed (limit $pixels%)"
    value=$(share "placements missing pixels" "$line")
    within "$value" "$placements" || fail "$level: $value% of the placements miss pixels (limit $placements%)"
    value=$(share "not from the grazing rule" "$line")
    within "$value" "$unexplained" || fail "$level: $value% of the pixels missed not by the grazing rule"
    # The views must reach past their own cells, or nothing was measured.
    visible=$(sed -n 's/.*cells visible \([0-9.]*\),.*/\1/p' <<<"$line")
    awk -v v="$visible" 'BEGIN { exit !(v > 1.2) }' || fail "$level: the views hardly leave their cells"
done

# Entered cells must look the same in both pictures, but for a few crack pixels.
differ=$(sed -n 's/.*: \([0-9]*\) pixels of entered cells differ.*/\1/p' "$WORK/stderr.txt" | sort -n | tail -n1)
[ "${differ:-0}" -le 50 ] || fail "$differ pixels of entered cells differ between the two pictures"

# The worst placements' pictures, for a person to look at.
for f in "$SHOTS"/*.ppm; do
    [ -s "$f" ] && /usr/bin/convert "$f" "${f%.ppm}.png" 2>/dev/null && rm -f "$f"
done
echo "vischeck: ok (pictures of the worst placements in $SHOTS)"
