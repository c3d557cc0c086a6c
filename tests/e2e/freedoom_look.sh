# A real map's look: MAP01 of the installed Freedoom campaign, imported with
# quorlin-level, lit so that every wall reads (little of the first view,
# seen with the exact pass, is near black), and its overview (C) framed on
# the cells the pass entered: from above, drawn warm round the camera.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" freedoom_look

import_freedoom_map MAP01 "$WORK/map01.mod"

# shellcheck disable=SC2086
start_program "$WORK/map01.mod" $START --pass exact
quorlin_wait_text '^KEYS$' "$WORK/stdout.txt" 30 || fail "the test bed did not get to its key help"
first=$(quorlin_take first-person) || fail "no screenshot"
# Darker than 6% grey: what the fixed light left of a wall facing away from it.
dark=$(/usr/bin/convert "$first" -crop 600x560+0+40 +repage -colorspace gray -threshold 6% -negate \
       -format '%[fx:mean]' info:)
awk -v n="$dark" 'BEGIN{exit !(n < 0.1)}' || fail "$dark of the first view is near black"

xdotool key c
overview=$(quorlin_take overview) || fail "no screenshot"
# The entered cells are drawn warm (red well above blue); the level around
# them is not drawn, so most of the picture is the black background.
warm=$(/usr/bin/convert "$overview" -crop 600x560+0+40 +repage -fx '(r - b > 0.15) ? 1 : 0' \
       -format '%[fx:mean]' info:)
awk -v n="$warm" 'BEGIN{exit !(n > 0.05 && n < 0.8)}' || fail "the overview shows $warm of entered cells"

xdotool click 3
sleep 0.3
xdotool click 3
expect_exit 0
echo "freedoom_look: ok (MAP01: $dark of the first view near black, $warm of the overview entered cells)"
