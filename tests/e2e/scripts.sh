# The scripts that run the program under their own Xvfb server (viewrates.sh,
# and walk.sh, which the headless ./run.sh runs) stop as soon as the program
# ends without a window: a level that does not load, an unknown option, a
# start in no cell. Each prints the program's own message, fails, and leaves
# no server, program or scratch folder behind.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" scripts

SCRIPTS="$SOURCE_DIR/tools/scripts"
# The scripts' scratch files go here, and every process they start carries
# it in its environment: both must be gone when a script ends.
PRIVATE="$WORK/tmp"
mkdir -p "$PRIVATE" "$WORK/walk"
cp "$SOURCE_DIR/levels/TestLevel.mod" "$WORK/walk/"
printf 'MESH a V 3 N 0 T 0 F 1 P 0 0 0 1 0 0 0 1 0 NL TL FACE 3 M 0 0 0 0 1 0 0 7 0 0\n' >"$WORK/broken.mod"

left_behind() {
    local environ
    for environ in /proc/[0-9]*/environ; do
        grep -qsxzF "TMPDIR=$PRIVATE" "$environ" && echo "${environ%/environ}"
    done
}

# Each case: the program's words to find on standard error, then the script
# and its arguments.
CASES=(
    "vertex index 7 is outside|$SCRIPTS/viewrates.sh $PROGRAM $WORK/broken.mod 1 1"
    "Level file \"missing.mod\" cannot be opened|$SCRIPTS/walk.sh $PROGRAM $WORK/walk $WORK/walk/shots missing.mod"
    "unknown option '--bogus'|$SCRIPTS/walk.sh $PROGRAM $WORK/walk $WORK/walk/shots --bogus"
    "lies in no cell|$SCRIPTS/walk.sh $PROGRAM $WORK/walk $WORK/walk/shots --start 1000 3 5"
)
for entry in "${CASES[@]}"; do
    words=${entry%%|*}
    command=${entry#*|}
    start=$SECONDS
    status=0
    TMPDIR="$PRIVATE" timeout 120 bash $command >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" || status=$?
    took=$((SECONDS - start))
    # What the script left running goes first, whatever else failed.
    stray=$(left_behind)
    for p in $stray; do kill "${p#/proc/}" 2>/dev/null; done
    [ -z "$stray" ] || fail "$command: left processes running: $stray"
    [ "$status" -ne 0 ] || fail "$command: exit status 0"
    [ "$took" -le 15 ] || fail "$command: took ${took}s to give up"
    grep -qF -- "$words" "$WORK/stderr.txt" || fail "$command: the program's own message is missing"
    [ -z "$(ls -A "$PRIVATE")" ] || fail "$command: left scratch files: $(ls -A "$PRIVATE")"
done
echo "scripts: ok"
