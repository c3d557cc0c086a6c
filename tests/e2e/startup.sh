# The program opens one 600 x 600 window titled "Quorlin Test1", prints the
# level build's lines and then the key help, draws the head-up line, and two
# right clicks end it with status 0.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" startup

start_program
[ "$(xdotool search --name '^Quorlin Test1$' | wc -l)" -eq 1 ] || fail "expected exactly one window"
geometry=$(xwininfo -id "$WID" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w"x"h}')
[ "$geometry" = "600x600" ] || fail "window is $geometry"

sleep 0.5
quorlin_shot "$SHOTS/startup.png" || fail "no screenshot"

# The head-up text is white, at the top left of the window.
white=$(/usr/bin/convert "$SHOTS/startup.png" -crop 300x30+0+0 -fuzz 10% -fill black +opaque white \
        -format '%[fx:mean*w*h]' info:)
awk -v n="$white" 'BEGIN{exit !(n > 20)}' || fail "no head-up text in the top left corner"

expected_help=$'\nKEYS\n----\n\na = turn left\nd = turn right\nw = walk forward\ns = walk backwards\nq = move upwards\ne = move downwards\n\nc = toggles camera between game & maya camera controls'
output=$(cat "$WORK/stdout.txt")
[[ "$output" == *"$expected_help" ]] || fail "the key help is not the last thing printed"
before_help=${output%"$expected_help"}
grep -q "^EDGES At start " <<<"$before_help" || fail "no EDGES lines before the key help"
grep -q "^FoundMatch$" <<<"$before_help" || fail "no FoundMatch lines before the key help"
# Two EDGES lines per mesh record; every opening of the shipped level has a
# rim of four edges, and each pair of openings is linked once.
records=$(grep -c '^MESH' "$WORK/TestLevel.mod")
[ "$(grep -c '^EDGES At start ' <<<"$before_help")" -eq "$records" ] || fail "not one 'EDGES At start' line per cell"
[ "$(grep -c '^EDGES At end ' <<<"$before_help")" -eq "$records" ] || fail "not one 'EDGES At end' line per cell"
rim_edges=$(awk '/^EDGES At end /{n += $4} END{print n}' <<<"$before_help")
matches=$(grep -c '^FoundMatch$' <<<"$before_help")
[ "$((matches * 8))" -eq "$rim_edges" ] || fail "$matches FoundMatch lines for $rim_edges rim edges"

xdotool click 3
sleep 0.3
xdotool click 3
expect_exit 0
echo "startup: ok ($SHOTS/startup.png)"
