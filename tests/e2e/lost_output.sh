# Output that cannot be written is no output: every program beside the test
# bed, its standard output sent to /dev/full, fails with one line on standard
# error that says so, and says nothing of the work as if it were done (import
# does not go on to call the level sound).
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" lost_output

[ -w /dev/full ] || { echo "lost_output: skipped, no /dev/full"; exit 0; }
cp "$SOURCE_DIR/tests/level/fixtures/three_rooms.obj" "$WORK/"
quorlin_start_xvfb || fail "Xvfb did not start"

# Each case: the program and its words, run in the scratch folder.
CASES=(
    "quorlin-level --help"
    "quorlin-level check TestLevel.mod"
    "quorlin-level check --json TestLevel.mod"
    "quorlin-level check --help"
    "quorlin-level gen --grid 2 2"
    "quorlin-level gen --map-only"
    "quorlin-level import three_rooms.obj"
    "quorlin-level export TestLevel.mod"
    "quorlin-level map --help"
    "quorlin-lua $SOURCE_DIR/tools/quorlin-lua/example.lua"
    "quorlin-lua --help"
    "quorlin-vischeck TestLevel.mod --placements 2"
    "quorlin-vischeck --help"
)
for words in "${CASES[@]}"; do
    set -- $words
    program=$1
    [ "$program" = quorlin-level ] && [ $# -ge 2 ] && [ "${2:0:2}" != -- ] && program="$1 $2"
    status=0
    ( cd "$WORK" && exec "$BUILD_DIR/$1" "${@:2}" ) >/dev/full 2>"$WORK/stderr.txt" || status=$?
    [ "$status" -ne 0 ] || fail "$words > /dev/full: exit status 0"
    lines=$(grep -c "^$program: standard output cannot be written" "$WORK/stderr.txt")
    [ "$lines" -eq 1 ] || fail "$words > /dev/full: $lines lines say the output was lost"
    ! grep -q "imported level:" "$WORK/stderr.txt" || fail "$words > /dev/full: the lost level was checked"
done
echo "lost_output: ok"
