#!/usr/bin/env bash
# Frame rates of the real program on a level, side by side in one run under a
# private Xvfb server: first the first-person view (the cells the visibility
# pass entered), then, after R, every cell of the level. The rates come from
# the frame trace (QUORLIN_TRACE): frames counted over the sum of their times.
#   viewrates.sh PROGRAM LEVEL [SECONDS]
set -euo pipefail
PROGRAM=$(realpath "$1")
LEVEL=$(realpath "$2")
SECONDS_EACH=${3:-8}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/xvfb.sh"

WORK=$(mktemp -d)
cleanup() {
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null
    quorlin_stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
cp "$LEVEL" "$WORK/TestLevel.mod"
quorlin_start_xvfb
cd "$WORK"
QUORLIN_TRACE="$WORK/trace.txt" "$PROGRAM" >/dev/null 2>"$WORK/stderr.txt" &
PID=$!
quorlin_wait_window 60
# A large level takes a while to build: the frames start after it.
for i in $(seq 1 6000); do
    [ -f "$WORK/trace.txt" ] && [ "$(wc -l < "$WORK/trace.txt")" -ge 10 ] && break
    kill -0 "$PID" 2>/dev/null || { echo "the program ended: $(cat "$WORK/stderr.txt")" >&2; exit 1; }
    sleep 0.1
done

# Frames per second over the trace lines from line $1 to line $2.
rate() { sed -n "$1,$2p" "$WORK/trace.txt" | awk '{ n++; t += $3 } END { if (t > 0) printf "%.1f frames/s over %d frames", n / t, n; else print "no frames" }'; }

sleep 1
a=$(wc -l < "$WORK/trace.txt")
sleep "$SECONDS_EACH"
b=$(wc -l < "$WORK/trace.txt")
xdotool key r
sleep 1
c=$(wc -l < "$WORK/trace.txt")
sleep "$SECONDS_EACH"
d=$(wc -l < "$WORK/trace.txt")
xdotool key r
echo "first-person view: $(rate $((a + 1)) "$b")"
echo "all cells (R):     $(rate $((c + 1)) "$d")"
