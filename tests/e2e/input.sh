# Keys sent to the window reach the controller and are recorded: after the
# first right click "poo.rpy" holds the header, one 32-byte frame per frame and
# the trailer, and its frames hold the key states that were sent. An unknown
# key prints its line; the second right click ends the process with status 0.
set -uo pipefail
source "$(dirname "$0")/common.sh" "$1" "$2" input

start_program
sleep 0.3
xdotool keydown w; sleep 0.5; xdotool keyup w
sleep 0.2
xdotool key c
sleep 0.2
xdotool keydown d; sleep 0.3; xdotool keyup d
sleep 0.2
xdotool key numbersign
sleep 0.3
quorlin_shot "$SHOTS/before-replay.png"
xdotool click 3
wait_file_settled "$WORK/poo.rpy" || fail "poo.rpy did not settle"

size=$(stat -c %s "$WORK/poo.rpy")
frames=$(( (size - 104 - 16) / 32 ))
[ "$frames" -gt 10 ] || fail "only $frames frames recorded"
[ $(( 104 + 32 * frames + 16 )) -eq "$size" ] || fail "poo.rpy is $size bytes: not 104 + 32 x frames + 16"

mapfile -t B < <(od -An -tx1 -v "$WORK/poo.rpy" | tr -s ' \n' '\n' | grep -v '^$')
hex() { local s="" i; for ((i = $1; i < $1 + $2; i++)); do s+=${B[$i]}; done; echo "$s"; }
[ "$(hex 0 16)" = "504c41594241434b0000000100000001" ] || fail "wrong magic: $(hex 0 16)"
[ "$(hex 16 4)" = "01000000" ] || fail "expected one recorded object"
[ "$(hex $((size - 16)) 16)" = "504c41594241434b20534f5254454400" ] || fail "wrong trailer"

# Frame: time, presses C R L P (int32), axes walk turn climb (float32).
walk_fwd=0; turn_right=0; pressed_c=0; idle=0
for ((f = 0; f < frames; f++)); do
    o=$((104 + 32 * f))
    [ "$(hex $((o + 4)) 4)" != "00000000" ] && pressed_c=$((pressed_c + 1))
    walk=$(hex $((o + 20)) 4); turn=$(hex $((o + 24)) 4)
    [ "$walk" = "0000803f" ] && walk_fwd=$((walk_fwd + 1))
    [ "$turn" = "000080bf" ] && turn_right=$((turn_right + 1))
    [ "$walk" = "00000000" ] && [ "$turn" = "00000000" ] && idle=$((idle + 1))
done
[ "$walk_fwd" -gt 0 ] || fail "no frame records W held (walk axis +1)"
[ "$turn_right" -gt 0 ] || fail "no frame records D held (turn axis -1)"
[ "$pressed_c" -ge 1 ] || fail "no frame records the C press"
[ "$idle" -gt 0 ] || fail "no frame without keys held"

grep -qx "Unrecognised key code 35" "$WORK/stdout.txt" || fail "no 'Unrecognised key code 35' line"

xdotool click 3
expect_exit 0
echo "input: ok ($frames frames: $walk_fwd walking, $turn_right turning, C pressed in $pressed_c)"
