# Keys sent to the window reach the controller and are recorded: after the
# first right click "poo.rpy" holds the header, one 32-byte frame per frame and
# the trailer, and its frames hold the key states that were sent. An unknown
# key prints its line; the second right click ends the process with status 0.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" input

start_program
sleep 0.3
quorlin_hold w 0.5
sleep 0.1
xdotool key c
sleep 0.2
quorlin_hold d 0.3
sleep 0.1
xdotool key numbersign
sleep 0.3
quorlin_shot "$SHOTS/before-replay.png"
xdotool click 3
wait_file_settled "$WORK/poo.rpy" || fail "poo.rpy did not settle"

size=$(stat -c %s "$WORK/poo.rpy")
frames=$(( (size - 104 - 16) / 32 ))
[ "$frames" -gt 10 ] || fail "only $frames frames recorded"
[ $(( 104 + 32 * frames + 16 )) -eq "$size" ] || fail "poo.rpy is $size bytes: not 104 + 32 x frames + 16"

hex() { od -An -v -tx1 -j "$1" -N "$2" "$WORK/poo.rpy" | tr -d ' \n'; }
[ "$(hex 0 16)" = "504c41594241434b0000000100000001" ] || fail "wrong magic: $(hex 0 16)"
[ "$(hex 16 4)" = "01000000" ] || fail "expected one recorded object"
[ "$(hex $((size - 16)) 16)" = "504c41594241434b20534f5254454400" ] || fail "wrong trailer"

# One line per frame: time, presses C R L P (int32), axes walk turn climb (float32).
read -r walk_fwd turn_right pressed_c idle < <(
    od -An -v -tx1 -w32 -j 104 -N $((frames * 32)) "$WORK/poo.rpy" | awk '
        { c = $5 $6 $7 $8; walk = $21 $22 $23 $24; turn = $25 $26 $27 $28
          if (c != "00000000") pc++
          if (walk == "0000803f") wf++
          if (turn == "000080bf") tr++
          if (walk == "00000000" && turn == "00000000") idle++ }
        END { print wf + 0, tr + 0, pc + 0, idle + 0 }')
[ "$walk_fwd" -gt 0 ] || fail "no frame records W held (walk axis +1)"
[ "$turn_right" -gt 0 ] || fail "no frame records D held (turn axis -1)"
[ "$pressed_c" -ge 1 ] || fail "no frame records the C press"
[ "$idle" -gt 0 ] || fail "no frame without keys held"

grep -qx "Unrecognised key code 35" "$WORK/stdout.txt" || fail "no 'Unrecognised key code 35' line"

xdotool click 3
expect_exit 0
echo "input: ok ($frames frames: $walk_fwd walking, $turn_right turning, C pressed in $pressed_c)"
