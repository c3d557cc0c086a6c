# Every program answers --help the same way: its usage on standard output,
# starting "usage: PROGRAM", nothing on standard error, exit status 0, and no
# display needed. The test bed refuses an unknown option with the usage on
# standard error and status 2.
set -uo pipefail
BUILD_DIR=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
OUT=$(mktemp) ERR=$(mktemp)
trap 'rm -f "$OUT" "$ERR"' EXIT

for words in "quorlin" "quorlin-lua" "quorlin-vischeck" "quorlin-bench" "quorlin-level" \
             "quorlin-level gen" "quorlin-level check" "quorlin-level import"; do
    set -- $words
    status=0
    DISPLAY= "$BUILD_DIR/$1" "${@:2}" --help >"$OUT" 2>"$ERR" || status=$?
    [ "$status" -eq 0 ] || fail "$words --help: exit status $status"
    head -n 1 "$OUT" | grep -q "^usage: $words" || fail "$words --help: the first line is '$(head -n 1 "$OUT")'"
    [ ! -s "$ERR" ] || fail "$words --help wrote on standard error: $(cat "$ERR")"
done

status=0
DISPLAY= "$BUILD_DIR/quorlin" --no-such-option >"$OUT" 2>"$ERR" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option: exit status $status"
[ ! -s "$OUT" ] || fail "an unknown option wrote on standard output"
head -n 1 "$ERR" | grep -q "^quorlin: unknown option '--no-such-option'$" || fail "no reason: $(head -n 1 "$ERR")"
grep -q "^usage: quorlin " "$ERR" || fail "no usage after an unknown option"
# The top-level usage names every way gen makes a level.
"$BUILD_DIR/quorlin-level" --help >"$OUT" 2>"$ERR"
for word in --shipped --grid --staggered --shape --map-only --shuffle; do
    grep -q -- "gen .*$word" "$OUT" || fail "quorlin-level --help leaves out gen $word"
done
# Both usages of import name its WAD forms.
"$BUILD_DIR/quorlin-level" import --help >"$OUT" 2>"$ERR"
"$BUILD_DIR/quorlin-level" --help >>"$OUT" 2>>"$ERR"
for form in "FILE.wad --map NAME" "FILE.wad --list"; do
    [ "$(grep -c -- "$form" "$OUT")" -eq 2 ] || fail "import --help and quorlin-level --help do not both name $form"
done
echo "help: ok"
