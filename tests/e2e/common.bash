# Shared set-up of the end-to-end tests: a private Xvfb server, a scratch
# working folder holding the shipped level, and a folder that keeps the
# screenshots after the test (build/e2e-shots/<test>).
#   source common.bash BUILD_DIR SOURCE_DIR TEST_NAME
BUILD_DIR=$1
SOURCE_DIR=$2
TEST_NAME=$3
PROGRAM="$BUILD_DIR/quorlin"
SHOTS="$BUILD_DIR/e2e-shots/$TEST_NAME"
source "$SOURCE_DIR/tools/scripts/xvfb.sh"

# Mesa's driver leaves a few bytes behind after it is unloaded; leak checks
# are for the unit tests and the one run of quit_leaks.sh that turns them on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

WORK=$(mktemp -d)
mkdir -p "$SHOTS"
rm -f "$SHOTS"/*
cp "$SOURCE_DIR/levels/TestLevel.mod" "$WORK/"

cleanup() {
    [ -n "${PID:-}" ] && kill "$PID" 2>/dev/null
    quorlin_stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
# A test ended by a signal (ctest's time limit, ^C) cleans up as well: bash
# runs the EXIT trap on an exit, not always on a death by signal.
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

fail() {
    echo "FAIL: $*" >&2
    for f in "$WORK"/stdout.txt "$WORK"/stderr.txt; do
        [ -f "$f" ] && { echo "--- $(basename "$f")"; tail -n 20 "$f"; }
    done >&2
    exit 1
}

# Starts the program in the scratch folder and waits for its window.
start_program() {
    quorlin_start_xvfb || fail "Xvfb did not start"
    ( cd "$WORK" && exec "$PROGRAM" "$@" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" ) &
    PID=$!
    quorlin_wait_window 30 || fail "the window did not appear"
}

# Waits for the program to end and checks its exit status.
expect_exit() {
    local want=$1 status=0 i
    for i in $(seq 1 200); do
        kill -0 "$PID" 2>/dev/null || break
        sleep 0.05
    done
    wait "$PID" || status=$?
    PID=""
    [ "$status" -eq "$want" ] || fail "exit status $status, expected $want"
}

# Waits until a file exists and stops growing.
wait_file_settled() {
    local file=$1 last=-1 size i
    for i in $(seq 1 100); do
        size=$(stat -c %s "$file" 2>/dev/null || echo -1)
        [ "$size" -ge 0 ] && [ "$size" -eq "$last" ] && return 0
        last=$size
        sleep 0.1
    done
    return 1
}

# Imports map NAME of the installed freedoom2.wad (tools/scripts/deps.sh
# installs it) to FILE, and sets START to the --start the import printed.
import_freedoom_map() {
    local wad=/usr/share/games/doom/freedoom2.wad name=$1 file=$2
    [ -r "$wad" ] || fail "$wad is missing: tools/scripts/deps.sh installs the freedoom package"
    "$BUILD_DIR/quorlin-level" import "$wad" --map "$name" >"$file" 2>"$WORK/import.txt" ||
        fail "the import of $name failed: $(head -n 1 "$WORK/import.txt")"
    START=$(grep -o -- '--start [^ ]* [^ ]* [^ ]* [^ ]*$' "$WORK/import.txt")
    [ -n "$START" ] || fail "the import printed no --start: $(head -n 1 "$WORK/import.txt")"
}
