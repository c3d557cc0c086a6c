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
shot 03-turned-sphere
hold d 0.9
hold w 0.8
shot 04-further
xdotool key c
shot 05-overview
xdotool key r
shot 06-overview-all-cells
xdotool key r
xdotool key c
xdotool click 3
sleep 2
shot 07-replay
xdotool click 3
wait "$PID" || { echo "the test bed ended with status $?" >&2; exit 1; }
