# The test bed takes a level by path. Started from a working folder that
# holds no level, with the level named by an absolute and by a relative path,
# it loads that level, starts in it and records into the working folder. The
# level's first room does not hold the usual start point (-5, 3, 5), so the
# camera starts at the room's centre and says so in one line on standard
# error; --start puts it in the other room instead, and a start point in no
# room is refused.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" level_path

LEVEL="$SOURCE_DIR/tests/level/fixtures/away_from_origin.mod"
HERE="$WORK/elsewhere"
mkdir -p "$HERE" "$WORK/levels"
cp "$LEVEL" "$WORK/levels/rooms.mod"
rm -f "$WORK/TestLevel.mod"

# run_in FOLDER ARGS...: starts the program in FOLDER and waits for its window.
run_in() {
    local dir=$1
    shift
    ( cd "$dir" && exec "$PROGRAM" "$@" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" ) &
    PID=$!
    quorlin_wait_window 30 || fail "the window did not appear ($*)"
}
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
# The share of the picture below the head-up line that is not black.
lit() {
    /usr/bin/convert "$1" -crop 600x560+0+40 -fuzz 2% -fill white +opaque black -format '%[fx:mean]' info:
}

quorlin_start_xvfb || fail "Xvfb did not start"

# By absolute path: the west room's centre at eye height, facing its north wall.
# The eye stands 3 above the room's floor (y = 0 there), so W walks it north.
export QUORLIN_TRACE="$WORK/trace.txt"
run_in "$HERE" "$LEVEL"
shot "$SHOTS/absolute-path.png"
quorlin_hold w 0.3
quit
unset QUORLIN_TRACE
z=$(grep '^record' "$WORK/trace.txt" | tail -1 | cut -d' ' -f6)
awk -v z="$z" 'BEGIN{exit !(z < 24)}' || fail "W did not walk the camera north from its start at z = 25 (z = $z)"
# The one line on standard error, where the level build's lines on standard
# output do not bury it, says where the camera starts.
note="The first cell does not hold the start point (-5, 3, 5): starting at its centre (105, 3, 25)"
[ "$(cat "$WORK/stderr.txt")" = "$note" ] || fail "not one line saying where the camera starts: $(cat "$WORK/stderr.txt")"
grep -q "does not hold" "$WORK/stdout.txt" && fail "the start line is on standard output"
[ "$(grep -c '^FoundMatch$' "$WORK/stdout.txt")" -eq 1 ] || fail "the level's one doorway was not linked"
[ -s "$HERE/poo.rpy" ] || fail "no recording in the working folder"
[ ! -e "$WORK/levels/poo.rpy" ] && [ ! -e "$(dirname "$LEVEL")/poo.rpy" ] || fail "a recording beside the level"
awk -v n="$(lit "$SHOTS/absolute-path.png")" 'BEGIN{exit !(n > 0.9)}' || fail "the north wall does not fill the view"

# By relative path, in the east room facing west through the doorway.
rm -f "$HERE/poo.rpy"
run_in "$HERE" ../levels/rooms.mod --start 118 3 25 90
shot "$SHOTS/relative-path-start.png"
quit
grep -q "does not hold" "$WORK/stdout.txt" "$WORK/stderr.txt" && fail "a start line although --start was given"
[ -s "$HERE/poo.rpy" ] || fail "no recording in the working folder"
awk -v n="$(lit "$SHOTS/relative-path-start.png")" 'BEGIN{exit !(n > 0.9)}' || fail "the view west is not filled"
# Facing the north wall the view is one flat colour; looking west down the
# two rooms, the west room's south wall, lit from the side, stands out on the
# left of the far wall.
brightness() { /usr/bin/convert "$1" -colorspace gray -format "%[fx:p{$2,$3}.r*255]" info:; }
[ "$(brightness "$SHOTS/absolute-path.png" 40 300)" = "$(brightness "$SHOTS/absolute-path.png" 300 300)" ] ||
    fail "the view of the north wall is not one flat colour"
awk -v side="$(brightness "$SHOTS/relative-path-start.png" 40 300)" \
    -v far="$(brightness "$SHOTS/relative-path-start.png" 300 300)" 'BEGIN{exit !(side > far + 20)}' ||
    fail "no side wall seen on the way west"

# A level whose openings do not all pair: one line after the loader's own
# lines says how many lead nowhere and which command says why.
cp "$SOURCE_DIR/tests/level/fixtures/unlinked.mod" "$WORK/levels/"
run_in "$HERE" ../levels/unlinked.mod
shot "$SHOTS/unlinked.png"
quit
[ "$(cat "$WORK/stderr.txt")" = 'Level file "../levels/unlinked.mod": 2 openings have no twin and lead nowhere; quorlin-level check ../levels/unlinked.mod says why' ] ||
    fail "no line on the openings without a twin: $(cat "$WORK/stderr.txt")"

# A start point in no room: one line, status 1.
status=0
( cd "$HERE" && exec "$PROGRAM" ../levels/rooms.mod --start 0 3 0 >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" ) || status=$?
[ "$status" -eq 1 ] || fail "a start point in no room: exit status $status"
[ "$(cat "$WORK/stderr.txt")" = "The start point (0, 3, 0) lies in no cell of the level" ] ||
    fail "a start point in no room: $(cat "$WORK/stderr.txt")"
echo "level_path: ok ($SHOTS)"
