# A door cut by a Boolean difference in Blender looks as one made by loop
# cuts: the two scenes of tests/level/fixtures (made by
# tools/blender/doorways.py, the same rooms, the doorways in the same places)
# are imported, and the test bed's first view from the same start, in the
# room looking east through both doorways into the hall, differs in under 2%
# of its pixels (the head-up line's frame rate is one of the differences).
# Drawn as one polygon each, the Boolean scene's U-shaped walls covered half
# of each doorway. The lighting is worked out at the corners and blended
# across each face, and the two scenes cut their walls into different faces,
# so a third of the pixels differ by a grey level or two (6 of 255 at most,
# measured); a pixel differs here when it is more than 2% off.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" blender_doors

quit() { xdotool click 3; sleep 0.3; xdotool click 3; expect_exit 0; }
# shot FILE: a screenshot once frames are being drawn (the head-up line shows).
shot() {
    local i white
    for i in $(seq 1 50); do
        sleep 0.2
        quorlin_shot "$1" || continue
        white=$(/usr/bin/convert "$1" -crop 300x30+0+0 -fuzz 10% -fill black +opaque white -format '%[fx:mean*w*h]' info:)
        awk -v n="$white" 'BEGIN{exit !(n > 20)}' && return 0
    done
    fail "nothing drawn: $1"
}

# An imported level is lit from the eye, a light worked out at each corner
# that shades two cuts of one wall apart; the first line, which names the
# level as imported, goes, so that both are drawn in the shipped level's
# light, whose slight differences the 2% allows for.
for way in loop_cuts boolean_door; do
    "$BUILD_DIR/quorlin-level" import "$SOURCE_DIR/tests/level/fixtures/blender_$way.obj" >"$WORK/$way.imported" \
        2>"$WORK/stderr.txt" || fail "blender_$way.obj does not import sound"
    head -n 1 "$WORK/$way.imported" | grep -q "imported" || fail "the import no longer names its level as imported"
    tail -n +2 "$WORK/$way.imported" > "$WORK/$way.mod"
    start_program "$way.mod" --start 4 3 -4 270
    shot "$SHOTS/$way.png"
    quit
done

pixels=$(compare -metric AE -fuzz 2% "$SHOTS/loop_cuts.png" "$SHOTS/boolean_door.png" "$SHOTS/difference.png" 2>&1 | cut -d' ' -f1)
echo "blender_doors: $pixels of 360000 pixels differ"
awk -v n="$pixels" 'BEGIN { exit !(n ~ /^[0-9]+$/ && n < 0.02 * 600 * 600) }' ||
    fail "the Boolean scene's first view differs from the loop-cut scene's in $pixels pixels"
# The view reaches the hall: the picture is not one wall.
lit=$(/usr/bin/convert "$SHOTS/boolean_door.png" -crop 600x560+0+40 -format '%k' info:)
[ "$lit" -gt 8 ] || fail "the first view shows hardly anything ($lit colours)"
echo "blender_doors: ok (pictures in $SHOTS)"
