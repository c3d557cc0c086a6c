# The program frees what it made when it ends: a walk, a sphere, the replay
# (first right click) and the quit (second right click) leave nothing behind.
# In the AddressSanitizer build this run keeps leak checks on and fails on
# any leak the program's own code made; in the plain build it checks the
# clean exit alone.
#
# Mesa's software driver keeps a few blocks of its own to the end, and is
# unloaded before the leak check runs: their stacks end at once in the
# unloaded module ("<unknown module>"), which no suppression in
# tests/lsan.supp can name, or in the LLVM library its llvmpipe renderer
# loads, which stays mapped on some machines (a fresh Debian root). Only
# those are let through: a leak of the program's own always has frames in
# the program.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" quit_leaks
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export LSAN_OPTIONS="suppressions=$SOURCE_DIR/tests/lsan.supp"

start_program
quorlin_hold w 0.4
xdotool key l; sleep 0.1
quorlin_hold d 0.2
xdotool click 3
quorlin_wait_text "Replay finished" "$WORK/stdout.txt" || fail "the replay did not end"
xdotool click 3

# expect_exit, but a leak report may have made the status 1.
status=0
for i in $(seq 1 200); do kill -0 "$PID" 2>/dev/null || break; sleep 0.05; done
wait "$PID" || status=$?
PID=""
grep -v -e "LeakSanitizer" -e "byte(s) leaked in" "$WORK/stderr.txt" | grep -q "Sanitizer\|runtime error" && fail "a sanitizer report"
# The leak records ("Direct leak ..." or "Indirect leak ..." and their frames)
# with a frame after the allocator's own (#0) in a module that is known and
# is not the driver's LLVM.
ours=$(awk '/^(Direct|Indirect) leak/ {head = $0; next}
            /^ *#[1-9][0-9]* / && !/\(<unknown module>\)/ && !/\(\/usr\/lib\/[^ ]*\/libLLVM-[0-9.]+\.so[.0-9]*\+0x[0-9a-f]+\)$/ &&
            head != "" {print head; head = ""}' "$WORK/stderr.txt")
[ -z "$ours" ] || fail "leaks at quit: $ours"
if grep -q "ERROR: LeakSanitizer" "$WORK/stderr.txt"; then
    [ "$status" -eq 1 ] || fail "exit status $status with only the driver's blocks reported"
    checked=", leak checks on (only the unloaded GL driver's own blocks reported)"
else
    [ "$status" -eq 0 ] || fail "exit status $status"
    checked=$(grep -q libasan <<<"$(ldd "$PROGRAM")" && echo ", leak checks on")
fi
echo "quit_leaks: ok$checked"
