# A real map: MAP01 of the installed Freedoom campaign (tools/scripts/deps.sh
# installs it) imported with quorlin-level, and the test bed started in it at
# the --start the import prints. The level builds with every opening linked,
# the camera starts where the map's player does, and the first view shows
# lit walls, floor and ceiling: many shades, most of the picture not black.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" freedoom

import_freedoom_map MAP01 "$WORK/map01.mod"

# shellcheck disable=SC2086
start_program "$WORK/map01.mod" $START
# The first frames come once the level is built; the head-up line shows then.
for i in $(seq 1 50); do
    sleep 0.2
    quorlin_shot "$SHOTS/map01-start.png" || continue
    white=$(/usr/bin/convert "$SHOTS/map01-start.png" -crop 300x30+0+0 -fuzz 10% -fill black +opaque white \
            -format '%[fx:mean*w*h]' info:)
    awk -v n="$white" 'BEGIN{exit !(n > 20)}' && break
done
grep -q '^KEYS$' "$WORK/stdout.txt" || fail "the test bed did not get to its key help"
grep -q "does not hold the start point" "$WORK/stderr.txt" && fail "the camera did not start at the map's start"
cells=$(grep -c '^MESH' "$WORK/map01.mod")
[ "$(grep -c '^FoundMatch$' "$WORK/stdout.txt")" -gt "$cells" ] || fail "fewer linked openings than cells"

colours=$(/usr/bin/convert "$SHOTS/map01-start.png" -crop 600x560+0+40 -format '%k' info:)
[ "$colours" -gt 20 ] || fail "the first view has $colours colours: blank"
lit=$(/usr/bin/convert "$SHOTS/map01-start.png" -crop 600x560+0+40 -fuzz 2% -fill white +opaque black \
      -format '%[fx:mean]' info:)
awk -v n="$lit" 'BEGIN{exit !(n > 0.3)}' || fail "only $lit of the first view is lit"

xdotool click 3
sleep 0.3
xdotool click 3
expect_exit 0
echo "freedoom: ok (MAP01, $cells cells, $colours colours, $lit lit; $SHOTS/map01-start.png)"
