# The program and the timedemo share one frame step: a walk recorded by the
# real program (walking, turning, climbing, spheres, doorways) is replayed by
# the program and by `quorlin-bench timedemo`, which must end at the very
# position, yaw and frame count of the program's own replay (its frame trace).
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" timedemo
export QUORLIN_TRACE="$WORK/trace.txt"
BENCH="$BUILD_DIR/quorlin-bench"
[ -x "$BENCH" ] || fail "no $BENCH"

start_program
quorlin_hold w 0.4
xdotool key l; sleep 0.05
quorlin_hold d 0.3
quorlin_hold w 0.5
quorlin_hold q 0.1
xdotool key l; sleep 0.05
quorlin_hold a 0.5
quorlin_hold w 0.3
xdotool click 3
quorlin_wait_text "Replay finished" "$WORK/stdout.txt" || fail "the replay did not end"
xdotool click 3
expect_exit 0

recorded=$(grep -c '^record' "$QUORLIN_TRACE")
# The program's replay frame that replays the last recorded frame: x y z yaw.
live=$(grep '^replay' "$QUORLIN_TRACE" | sed -n "${recorded}p" | cut -d' ' -f4-7)
[ -n "$live" ] || fail "the trace has no replay of frame $recorded"

( cd "$WORK" && "$BENCH" timedemo poo.rpy --json --frames frames.csv ) >"$WORK/timedemo.json" 2>"$WORK/stderr.txt" \
    || fail "quorlin-bench timedemo failed"
frames=$(sed -n 's/.*"frames": \([0-9]*\),.*/\1/p' "$WORK/timedemo.json")
demo=$(sed -n 's/.*"final_position": \[\([^]]*\)\], "final_yaw": \([^,]*\),.*/\1 \2/p' "$WORK/timedemo.json" | tr -d ,)
[ "$frames" = "$recorded" ] || fail "the timedemo replayed $frames frames of $recorded"
[ "$demo" = "$live" ] || fail "the timedemo ends at '$demo', the program's replay at '$live'"
[ "$(wc -l < "$WORK/frames.csv")" -eq $((recorded + 1)) ] || fail "frames.csv has not one row per frame"
echo "timedemo: ok ($recorded frames; both end at $live)"
