#!/usr/bin/env bash
# Frame rates of the real program on a level, side by side in one run under a
# private Xvfb server: the first-person view (the cells the visibility pass
# entered) and, after R, every cell of the level, taken in turn ROUNDS times
# so that a change in the machine's load meets both. The rates come from the
# frame trace (QUORLIN_TRACE): frames counted over the sum of their times.
# ARGS (--start X Y Z YAW, --pass exact) go on to the program.
#   viewrates.sh PROGRAM LEVEL [SECONDS [ROUNDS [ARGS...]]]
set -euo pipefail
PROGRAM=$(realpath "$1")
LEVEL=$(realpath "$2")
SECONDS_EACH=${3:-4}
ROUNDS=${4:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/xvfb.sh"

WORK=$(mktemp -d)
# Every step runs whatever failed before it: a failed kill of a program that
# has already ended must not leave the server and the folder behind.
cleanup() {
    if [ -n "${PID:-}" ]; then kill "$PID" 2>/dev/null || true; fi
    quorlin_stop_xvfb || true
    rm -rf "$WORK"
}
trap cleanup EXIT
cp "$LEVEL" "$WORK/TestLevel.mod"
quorlin_start_xvfb
cd "$WORK"
QUORLIN_TRACE="$WORK/trace.txt" "$PROGRAM" "${@:5}" >/dev/null 2>"$WORK/stderr.txt" &
PID=$!
status=0
quorlin_wait_program "$PID" "$WORK/stderr.txt" 60 || status=$?
[ "$status" -eq 0 ] || exit "$status"
# A large level takes a while to build: the frames start after it.
for i in $(seq 1 6000); do
    [ -f "$WORK/trace.txt" ] && [ "$(wc -l < "$WORK/trace.txt")" -ge 10 ] && break
    kill -0 "$PID" 2>/dev/null || { echo "the program ended: $(cat "$WORK/stderr.txt")" >&2; exit 1; }
    sleep 0.1
done

# Frames and the sum of their times over the trace lines from line $1 to $2.
span() { sed -n "$1,$2p" "$WORK/trace.txt" | awk '{ n++; t += $3 } END { printf "%d %.9f\n", n, t }'; }
# One view for SECONDS_EACH, the second before it left out (the switch).
measure() {
    local from to
    sleep 1
    from=$(wc -l < "$WORK/trace.txt")
    sleep "$SECONDS_EACH"
    to=$(wc -l < "$WORK/trace.txt")
    span $((from + 1)) "$to"
}

first=""
all=""
for round in $(seq 1 "$ROUNDS"); do
    f=$(measure)
    xdotool key r
    a=$(measure)
    xdotool key r
    first="$first$f"$'\n'
    all="$all$a"$'\n'
    awk -v r="$round" -v f="$f" -v a="$a" 'BEGIN { split(f, x, " "); split(a, y, " ");
        printf "round %d: first-person %.1f frames/s (%d frames), all cells %.1f frames/s (%d frames)\n",
               r, x[1] / x[2], x[1], y[1] / y[2], y[1] }'
done
total() { awk '{ n += $1; t += $2 } END { printf "%.1f %d", n / t, n }' <<<"$1"; }
read -r fr fn <<<"$(total "$first")"
read -r ar an <<<"$(total "$all")"
echo "first-person view: $fr frames/s over $fn frames"
echo "all cells (R):     $ar frames/s over $an frames"
awk -v f="$fr" -v a="$ar" 'BEGIN { printf "first-person / all cells: %.1f\n", f / a }'
