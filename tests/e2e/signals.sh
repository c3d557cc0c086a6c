# SIGTERM, SIGINT and SIGHUP end the test bed with its recording whole: every
# frame it recorded (one line each in its frame trace) is in "poo.rpy", each
# frame whole, and the process ends by the signal it was sent. Walking with W
# held when the signal comes, so the last frames differ from the first. The
# recording's start is written beside it, and the timedemo replays it from
# there to where the walk ended.
# Before, the frames still in the stream's buffer were lost: after SIGTERM a
# recording held 11,776 frames of 11,854.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" signals
export QUORLIN_TRACE="$WORK/trace.txt"
BENCH="$BUILD_DIR/quorlin-bench"

# The magic, the object count and the keyboard controller's header; then one
# frame of 32 bytes (the frame time and the controller's states) a frame.
HEADER=104
FRAME=32
START="11.5 3 -8 90"
for signal in TERM INT HUP; do
    rm -f "$WORK/poo.rpy" "$WORK/poo.rpy.start" "$QUORLIN_TRACE"
    # With job control on, the program is not started with SIGINT ignored,
    # as a shell starts a job in the background.
    set -m
    # shellcheck disable=SC2086
    start_program "$SOURCE_DIR/levels/TestLevel.mod" --start $START
    set +m
    xdotool keydown w
    sleep 0.4
    kill -s "$signal" "$PID"
    xdotool keyup w
    expect_exit $((128 + $(kill -l "$signal")))

    frames=$(grep -c '^record' "$QUORLIN_TRACE")
    size=$(stat -c %s "$WORK/poo.rpy")
    [ "$frames" -gt 10 ] || fail "SIG$signal: only $frames frames traced"
    [ "$size" -eq $((HEADER + FRAME * frames)) ] ||
        fail "SIG$signal: poo.rpy is $size bytes, not $HEADER + $FRAME x $frames traced frames"
    [ "$(cat "$WORK/poo.rpy.start")" = "--start ${START// / }" ] ||
        fail "SIG$signal: poo.rpy.start holds '$(cat "$WORK/poo.rpy.start")'"
done

# The last recording replayed from the start beside it ends where the walk did.
walked=$(grep '^record' "$QUORLIN_TRACE" | tail -n 1 | cut -d' ' -f4-7)
( cd "$WORK" && "$BENCH" timedemo poo.rpy TestLevel.mod --json ) >"$WORK/timedemo.json" 2>"$WORK/stderr.txt" ||
    fail "quorlin-bench timedemo failed"
demo=$(sed -n 's/.*"final_position": \[\([^]]*\)\], "final_yaw": \([^,]*\),.*/\1 \2/p' "$WORK/timedemo.json" | tr -d ,)
[ "$demo" = "$walked" ] || fail "the timedemo ends at '$demo', the walk at '$walked'"
grep -qx "quorlin-bench timedemo: replaying from --start $START, as poo.rpy.start says" "$WORK/stderr.txt" ||
    fail "the timedemo did not say where it starts: $(cat "$WORK/stderr.txt")"
echo "signals: ok (SIGTERM, SIGINT and SIGHUP keep every frame; the timedemo ends at $walked)"
