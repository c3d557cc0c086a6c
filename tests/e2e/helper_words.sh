# The helper scripts say what is wrong in one line of their own: plotframes.py
# without matplotlib names the package (it died with a traceback), and
# ./run.sh given a file that is no WAD with --map says so without bash's
# "ignored null byte" warning before it (a binary file's first bytes).
set -uo pipefail
BUILD_DIR=$1
SOURCE_DIR=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# A matplotlib that cannot be imported, found before any installed one.
mkdir -p "$WORK/python/matplotlib"
echo 'raise ImportError("No module named matplotlib")' >"$WORK/python/matplotlib/__init__.py"
printf 'frame,frame_time,cells,objects,portals,plane_evals,pass_ns\n0,0.01,1,0,0,0,100\n' >"$WORK/frames.csv"
status=0
PYTHONPATH="$WORK/python" "$SOURCE_DIR/tools/scripts/plotframes.py" "$WORK/frames.csv" "$WORK/out.png" \
    >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" || status=$?
[ "$status" -ne 0 ] || fail "plotframes.py without matplotlib: exit status 0"
[ "$(cat "$WORK/stderr.txt")" = "plotframes.py: needs matplotlib (apt-get install python3-matplotlib)" ] ||
    fail "plotframes.py without matplotlib: $(head -c 300 "$WORK/stderr.txt")"

# The binary file is refused before anything is built.
head -c 4096 /dev/zero >"$WORK/zeros.wad"
status=0
( cd "$WORK" && bash "$SOURCE_DIR/run.sh" zeros.wad --map MAP01 ) >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" || status=$?
[ "$status" -eq 2 ] || fail "run.sh zeros.wad --map MAP01: exit status $status"
[ "$(cat "$WORK/stderr.txt")" = "run.sh: $WORK/zeros.wad is not a WAD file or a .pk3 archive (it does not start with IWAD, PWAD or a zip file's PK)" ] ||
    fail "run.sh zeros.wad --map MAP01: $(cat "$WORK/stderr.txt")"
# An archive of maps, named without a map.
printf 'PK\003\004' >"$WORK/maps.pk3"
status=0
( cd "$WORK" && bash "$SOURCE_DIR/run.sh" maps.pk3 ) >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" || status=$?
[ "$status" -eq 2 ] || fail "run.sh maps.pk3: exit status $status"
grep -q "^run.sh: $WORK/maps.pk3 holds maps: name one of them with --map NAME" "$WORK/stderr.txt" ||
    fail "run.sh maps.pk3: $(cat "$WORK/stderr.txt")"
echo "helper_words: ok"
