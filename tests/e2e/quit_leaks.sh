# The program frees what it made when it ends: a walk, a sphere, the replay
# (first right click) and the quit (second right click) leave nothing behind.
# In the AddressSanitizer build this run keeps leak checks on, with the
# suppressions of tests/lsan.supp (Mesa's driver keeps a few blocks of its
# own), and fails on any leak report; in the plain build it checks the clean
# exit alone.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" quit_leaks
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export LSAN_OPTIONS="suppressions=$SOURCE_DIR/tests/lsan.supp"
checked=""
if ldd "$PROGRAM" | grep -q libasan; then
    # Mesa's driver, preloaded, stays mapped to the end, so that the leak
    # report can name the blocks it keeps for itself (tests/lsan.supp).
    driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n1)
    [ -n "$driver" ] || fail "no Mesa software driver (swrast_dri.so) to preload"
    printf '#!/bin/sh\nLD_PRELOAD="%s" exec "%s" "$@"\n' "$driver" "$PROGRAM" > "$WORK/quorlin-preloaded"
    chmod +x "$WORK/quorlin-preloaded"
    PROGRAM="$WORK/quorlin-preloaded"
    export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
    checked=", leak checks on"
fi

start_program
quorlin_hold w 0.4
xdotool key l; sleep 0.1
quorlin_hold d 0.2
xdotool click 3
quorlin_wait_text "Replay finished" "$WORK/stdout.txt" || fail "the replay did not end"
xdotool click 3
expect_exit 0
grep -q "LeakSanitizer\|Sanitizer" "$WORK/stderr.txt" && fail "a sanitizer report at quit"
echo "quit_leaks: ok$checked"
