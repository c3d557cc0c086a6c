#!/usr/bin/env bash
# A scripted walk under a private Xvfb server: walks, turns, drops spheres,
# shows the overview and all cells, then replays the recording and quits,
# taking screenshots on the way. The walk is made for the shipped level
# (TestLevel.mod in WORKDIR); ARGS (a level, --start ...) go on to the
# program, which then walks that level the same way.
#   walk.sh PROGRAM WORKDIR SHOTDIR [ARGS...]
set -euo pipefail
PROGRAM=$1
WORKDIR=$2
SHOTS=$3
shift 3
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/xvfb.sh"

# An imported level says so on its first line.
IMPORTED=0
if [ $# -ge 1 ] && [ -f "$1" ] && head -c 512 "$1" | head -n 1 | grep -q '^# Quorlin level model:.* imported'; then
    IMPORTED=1
fi

mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png
quorlin_start_xvfb
# The program too goes with the server when a step fails on the way.
cleanup() {
    if [ -n "${PID:-}" ]; then kill "$PID" 2>/dev/null || true; fi
    quorlin_stop_xvfb || true
}
trap cleanup EXIT

cd "$WORKDIR"
"$PROGRAM" "$@" >"$SHOTS/stdout.txt" 2>"$SHOTS/stderr.txt" &
PID=$!
status=0
quorlin_wait_program "$PID" "$SHOTS/stderr.txt" 20 || status=$?
[ "$status" -eq 0 ] || exit "$status"

drag() { # drag BUTTONS X0 Y0 X1 Y1: a mouse drag with one or two buttons held
    local b
    xdotool mousemove --window "$WID" "$2" "$3"
    for b in $1; do xdotool mousedown "$b"; done
    xdotool mousemove --window "$WID" $(( ($2 + $4) / 2 )) $(( ($3 + $5) / 2 )) mousemove --window "$WID" "$4" "$5"
    for b in $1; do xdotool mouseup "$b"; done
}

# Straight ahead the sight line runs north through four doorways.
quorlin_take 01-start
# A sphere dropped in the corridor, seen from a few steps back.
quorlin_hold w 0.25
xdotool key l
quorlin_hold s 0.3
quorlin_take 02-sphere-ahead
# On into the study, a second sphere there, looking on north.
quorlin_hold w 1.1
quorlin_hold d 0.3
xdotool key l
quorlin_hold a 0.3
quorlin_take 03-study
# The overview from above: tilt down, zoom out, pan to the study. First what
# the camera sees (the cells its pass reached, its marker and the lines to the
# corners of its view through the doorway), then every cell.
# An imported map's overview already looks straight down on what the pass
# entered, framed: the drags, made for the shipped level, would turn it over.
xdotool key c
if [ "$IMPORTED" -eq 0 ]; then
    drag 1 300 100 300 280
    drag "1 2" 599 300 0 300
    drag "1 2" 599 300 399 300
    drag 2 300 300 390 380
fi
quorlin_take 04-overview-what-the-camera-sees
xdotool key r
quorlin_take 05-overview-all-cells
[ "$IMPORTED" -eq 0 ] && drag 2 300 100 300 450
quorlin_take 06-overview-north
xdotool key r
xdotool key c
# The replay walks the same path again and stops where the recording ended,
# back in the study.
xdotool click 3
quorlin_wait_text "Replay finished" "$SHOTS/stdout.txt" 30 || true
quorlin_take 07-replay-finished
xdotool click 3
status=0
wait "$PID" || status=$?
PID=""
[ "$status" -eq 0 ] || { echo "the test bed ended with status $status" >&2; exit 1; }
