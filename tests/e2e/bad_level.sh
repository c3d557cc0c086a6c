# A damaged, empty or missing "TestLevel.mod" (or a folder of that name), or a
# "poo.rpy" that cannot be created, ends the program with one clear line on
# standard error and a non-zero status, never a crash.
set -uo pipefail
source "$(dirname "$0")/common.bash" "$1" "$2" bad_level
quorlin_start_xvfb || fail "Xvfb did not start"

run_case() {
    local name=$1 file=${2:-TestLevel.mod} status=0
    ( cd "$WORK" && exec "$PROGRAM" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" ) || status=$?
    [ "$status" -ne 0 ] || fail "$name: exit status 0"
    [ "$status" -lt 128 ] || fail "$name: ended by signal $((status - 128))"
    grep -q "$file" "$WORK/stderr.txt" || fail "$name: the error does not name $file"
    grep -qi "sanitizer\|runtime error" "$WORK/stderr.txt" && fail "$name: sanitizer report"
    [ "$(grep -c . "$WORK/stderr.txt")" -eq 1 ] || fail "$name: expected one error line"
    echo "$name: $(cat "$WORK/stderr.txt")"
}

head -c 300 "$SOURCE_DIR/levels/TestLevel.mod" > "$WORK/TestLevel.mod"
run_case "cut short"
printf 'MESH a\nVERTICES 3\nNORMALS 0\nTEXCOORDS 0\nFACES 1\nV 0 0 0 1 0 0 0 1 0 N T\nFACE 3 M 0  0 0 0  1 0 0  9 0 0\n' > "$WORK/TestLevel.mod"
run_case "index out of range"
printf 'MESH a\nVERTICES x\n' > "$WORK/TestLevel.mod"
run_case "not a number"
: > "$WORK/TestLevel.mod"
run_case "empty"
rm "$WORK/TestLevel.mod"
run_case "missing"
# A folder opens as a file does and reads as nothing: it is called a folder.
mkdir "$WORK/TestLevel.mod"
run_case "a folder"
grep -qx 'Level file "TestLevel.mod" cannot be opened: Is a directory' "$WORK/stderr.txt" ||
    fail "a folder: not called one"
rmdir "$WORK/TestLevel.mod"

# A good level, but the replay file cannot be created (a folder is in its way).
cp "$SOURCE_DIR/levels/TestLevel.mod" "$WORK/"
mkdir "$WORK/poo.rpy"
run_case "replay file cannot be created" poo.rpy
echo "bad_level: ok"
