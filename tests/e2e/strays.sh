# The end-to-end tests stop what they start, whatever happens: a test that
# starts the program twice (as blender_doors.sh does) and ends, and one ended
# by SIGTERM part way (as ctest's time limit or ^C ends it), leave no X
# server and no program running. Before, the second start of the program
# started a second server in place of the first, and the first stayed alive
# after the test, its parent gone: one more Xvfb after every run of ctest.
set -uo pipefail
BUILD_DIR=$1
SOURCE_DIR=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
DONE=$(mktemp)
trap 'rm -f "$DONE"' EXIT

# Every process of a case carries the mark in its environment (this script
# does not, nor the searches it runs).
MARK="strays-$$-$RANDOM"
left_behind() {
    grep -lsxzF "QUORLIN_STRAY_MARK=$MARK" /proc/[0-9]*/environ | sed 's|^/proc/\([0-9]*\)/environ$|\1|'
}
# A case: a test that starts the program, quits it and starts it again, then
# ends; or one that starts it and waits to be ended.
CASE='source "$1/tests/e2e/common.bash" "$2" "$1" strays
start_program
if [ "$4" = end ]; then
    xdotool click 3; sleep 0.3; xdotool click 3; expect_exit 0
    start_program
fi
echo started >"$3"
[ "$4" = end ] && exit 0
while :; do sleep 0.1; done'

for ending in end TERM; do
    : >"$DONE"
    QUORLIN_STRAY_MARK=$MARK bash -c "$CASE" case "$SOURCE_DIR" "$BUILD_DIR" "$DONE" "$ending" >/dev/null 2>&1 &
    child=$!
    for i in $(seq 1 300); do
        [ -s "$DONE" ] && break
        kill -0 "$child" 2>/dev/null || break
        sleep 0.05
    done
    [ -s "$DONE" ] || { kill "$child" 2>/dev/null; fail "$ending: the case did not start the program"; }
    [ "$ending" = end ] || kill -s "$ending" "$child"
    wait "$child"
    stray=""
    for i in $(seq 1 20); do
        stray=$(left_behind)
        [ -z "$stray" ] && break
        sleep 0.1
    done
    if [ -n "$stray" ]; then
        ps -o pid,args -p "$(tr '\n' , <<<"$stray" | sed 's/,$//')" >&2
        for p in $stray; do kill "$p" 2>/dev/null; done
        fail "a case that ends by '$ending' left processes running: $(tr '\n' ' ' <<<"$stray")"
    fi
done
echo "strays: ok"
