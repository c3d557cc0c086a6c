# A real 3D map: q3dm6ish of OpenArena's installed maps (tools/scripts/deps.sh
# installs them) imported with quorlin-level from its archive, and the test
# bed started in it at the --start the import prints, once with each pass.
# The level builds with every opening linked, the camera starts where the
# game puts the player's eye, and the first view shows lit walls, floor and
# ceiling: many shades, most of the picture not black. The map's own
# visibility comes with the level, so the pvs pass draws the same room.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" openarena

PK3=/usr/share/games/openarena/baseoa/pak1-maps.pk3
[ -r "$PK3" ] || fail "$PK3 is missing: tools/scripts/deps.sh installs openarena-081-maps"
"$BUILD_DIR/quorlin-level" import "$PK3" --map q3dm6ish >"$WORK/dm6.mod" 2>"$WORK/import.txt" ||
    fail "the import of q3dm6ish failed: $(head -n 1 "$WORK/import.txt")"
START=$(grep -o -- '--start [^ ]* [^ ]* [^ ]* [^ ]*$' "$WORK/import.txt")
[ -n "$START" ] || fail "the import printed no --start: $(head -n 1 "$WORK/import.txt")"
grep -q '^imported level: sound' "$WORK/import.txt" || fail "the level is not sound: $(tail -n 1 "$WORK/import.txt")"

for pass in exact pvs; do
    # shellcheck disable=SC2086
    start_program "$WORK/dm6.mod" $START --pass $pass
    for i in $(seq 1 50); do
        sleep 0.2
        quorlin_shot "$SHOTS/dm6-$pass.png" || continue
        white=$(/usr/bin/convert "$SHOTS/dm6-$pass.png" -crop 300x30+0+0 -fuzz 10% -fill black +opaque white \
                -format '%[fx:mean*w*h]' info:)
        awk -v n="$white" 'BEGIN{exit !(n > 20)}' && break
    done
    grep -q '^KEYS$' "$WORK/stdout.txt" || fail "the test bed did not get to its key help ($pass)"
    grep -q "does not hold the start point" "$WORK/stderr.txt" && fail "the camera did not start at the map's start"
    cells=$(grep -c '^MESH' "$WORK/dm6.mod")
    [ "$(grep -c '^FoundMatch$' "$WORK/stdout.txt")" -gt "$cells" ] || fail "fewer linked openings than cells"
    colours=$(/usr/bin/convert "$SHOTS/dm6-$pass.png" -crop 600x560+0+40 -format '%k' info:)
    [ "$colours" -gt 20 ] || fail "the first view ($pass) has $colours colours: blank"
    lit=$(/usr/bin/convert "$SHOTS/dm6-$pass.png" -crop 600x560+0+40 -fuzz 2% -fill white +opaque black \
          -format '%[fx:mean]' info:)
    awk -v n="$lit" 'BEGIN{exit !(n > 0.3)}' || fail "only $lit of the first view ($pass) is lit"
    xdotool click 3
    sleep 0.3
    xdotool click 3
    expect_exit 0
done
# The two passes draw the same first view.
for pass in exact pvs; do
    /usr/bin/convert "$SHOTS/dm6-$pass.png" -crop 600x560+0+40 +repage "$WORK/view-$pass.png"
done
difference=$(/usr/bin/compare -metric AE -fuzz 2% "$WORK/view-exact.png" "$WORK/view-pvs.png" null: 2>&1)
[ "${difference%% *}" -lt 100 ] 2>/dev/null || fail "the exact and pvs passes' first views differ in $difference pixels"
echo "openarena: ok (q3dm6ish, $cells cells, $colours colours, $lit lit; $SHOTS/dm6-exact.png)"
