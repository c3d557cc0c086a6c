#!/usr/bin/env bash
# A scripted walk through the shipped level under a private Xvfb server:
# walks, turns, drops spheres, shows the overview and all cells, then replays
# the recording and quits, taking screenshots on the way.
#   walk.sh PROGRAM WORKDIR SHOTDIR
set -euo pipefail
PROGRAM=$1
WORKDIR=$2
SHOTS=$3
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/xvfb.sh"

mkdir -p "$SHOTS"
rm -f "$SHOTS"/*.png
quorlin_start_xvfb
trap quorlin_stop_xvfb EXIT

cd "$WORKDIR"
"$PROGRAM" >"$SHOTS/stdout.txt" 2>"$SHOTS/stderr.txt" &
PID=$!
quorlin_wait_window 20

hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
shot() { sleep 0.3; quorlin_shot "$SHOTS/$1.png"; echo "$SHOTS/$1.png"; }

shot 01-start
hold w 0.6
shot 02-walked
xdotool key l; sleep 0.2
hold a 0.5
xdotool key l; sleep 0.2
shot 03-turned-two-spheres
hold d 0.9
hold w 0.8
shot 04-further
xdotool key c
shot 05-overview-camera-marker
# From outside: all cells, seen from above (tilt 90 degrees, zoom out, pan).
xdotool key r
xdotool mousemove --window "$WID" 300 100 mousedown 1 mousemove --window "$WID" 300 200 \
    mousemove --window "$WID" 300 280 mouseup 1
xdotool mousemove --window "$WID" 599 300 mousedown 1 mousedown 2 mousemove --window "$WID" 300 300 \
    mousemove --window "$WID" 0 300 mouseup 2 mouseup 1
xdotool mousemove --window "$WID" 599 300 mousedown 1 mousedown 2 mousemove --window "$WID" 399 300 mouseup 2 mouseup 1
xdotool mousemove --window "$WID" 300 300 mousedown 2 mousemove --window "$WID" 390 150 mouseup 2
shot 06-level-from-above-south
xdotool mousemove --window "$WID" 300 100 mousedown 2 mousemove --window "$WID" 300 550 mouseup 2
shot 07-level-from-above-north
xdotool key r
xdotool key c
xdotool click 3
sleep 1.5
shot 08-replaying
xdotool click 3
wait "$PID" || { echo "the test bed ended with status $?" >&2; exit 1; }
