# A walk through the shipped level: hold W, turn with A and D, drop spheres
# with L, toggle the overview (C) and all cells (R), with screenshots kept in
# build/e2e-shots/walk. After the first right click the recording is replayed:
# the camera must walk exactly the recorded path, frame for frame.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" walk
export QUORLIN_TRACE="$WORK/trace.txt"

# Number of distinct colours in a screenshot: a blank window has one or two.
colours() { /usr/bin/convert "$SHOTS/$1.png" -format '%k' info:; }
differ() { [ "$(compare -metric AE -fuzz 2% "$SHOTS/$1.png" "$SHOTS/$2.png" null: 2>&1 | cut -d' ' -f1)" -gt 500 ]; }

start_program
quorlin_take 01-start || fail "no screenshot 01-start"
[ "$(colours 01-start)" -gt 8 ] || fail "the first view shows no lit walls"

quorlin_hold w 0.5
xdotool key l; sleep 0.1
quorlin_hold a 0.4
xdotool key l; sleep 0.1
quorlin_hold w 0.3
quorlin_take 02-walked || fail "no screenshot 02-walked"
differ 01-start 02-walked || fail "walking and turning did not change the view"

quorlin_hold d 0.6
xdotool key l; sleep 0.1
quorlin_take 03-three-spheres || fail "no screenshot 03-three-spheres"
spheres=$(tail -n1 "$QUORLIN_TRACE" | awk '{print $8}')
[ "$spheres" = "3" ] || fail "the head-up count is $spheres, expected 3"

xdotool key c
quorlin_take 04-overview || fail "no screenshot 04-overview"
differ 03-three-spheres 04-overview || fail "C did not switch to the overview"
# Zoom out (left and middle drag to the left) and tilt down to look at the level.
xdotool mousemove --window "$WID" 400 300 mousedown 1 mousedown 2 mousemove --window "$WID" 100 300 mouseup 2 \
    mousemove --window "$WID" 100 380 mouseup 1
quorlin_take 05-overview-zoomed || fail "no screenshot 05-overview-zoomed"
xdotool key r
quorlin_take 06-overview-all-cells || fail "no screenshot 06-overview-all-cells"
differ 05-overview-zoomed 06-overview-all-cells || fail "R did not change what is drawn"
xdotool key r
xdotool key c
quorlin_take 07-first-person-again || fail "no screenshot 07-first-person-again"

xdotool click 3
quorlin_wait_text "[Rr][Ee][Pp][Ll][Aa][Yy]" "$WORK/stdout.txt" || fail "the replay did not end"
quorlin_take 08-after-replay || fail "no screenshot 08-after-replay"
recorded=$(grep -c '^record' "$QUORLIN_TRACE")

# Frame for frame, the replay walks the recorded path.
grep '^record' "$QUORLIN_TRACE" | cut -d' ' -f3- > "$WORK/record.txt"
grep '^replay' "$QUORLIN_TRACE" | head -n "$recorded" | cut -d' ' -f3- > "$WORK/replay.txt"
[ "$(wc -l < "$WORK/replay.txt")" -eq "$recorded" ] || fail "the replay has fewer frames than the recording"
diff -q "$WORK/record.txt" "$WORK/replay.txt" >/dev/null || {
    diff "$WORK/record.txt" "$WORK/replay.txt" | head -n 6 >&2
    fail "the replayed path differs from the recorded one"
}
# Once the frames run out the camera stands still.
last=$(grep '^replay' "$QUORLIN_TRACE" | tail -n 5 | cut -d' ' -f4-6 | sort -u | wc -l)
[ "$last" -eq 1 ] || fail "the camera moves on after the replay ended"

xdotool click 3
expect_exit 0
echo "walk: ok ($recorded frames recorded and replayed; screenshots in $SHOTS)"
