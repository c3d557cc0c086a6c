# The program frees what it made when it ends: a walk, a sphere, the replay
# (first right click) and the quit (second right click) leave nothing behind.
# In the AddressSanitizer build this run keeps leak checks on, with the
# suppressions of tests/lsan.supp (Mesa's driver keeps a few blocks of its own
# after it is unloaded), and fails on any leak report; in the plain build it
# checks the clean exit alone.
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
expect_exit 0
grep -q "LeakSanitizer\|Sanitizer" "$WORK/stderr.txt" && fail "a sanitizer report at quit"
echo "quit_leaks: ok$(ldd "$PROGRAM" | grep -q libasan && echo ', leak checks on')"
