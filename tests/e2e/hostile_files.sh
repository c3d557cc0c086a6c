# Hostile files cost what they hold of use, under a memory cap of 100 MB and
# in seconds: a WAD of 2 GB whose directory lies at its end (sparse: it takes
# no disk) lists its map and imports it, reading only the directory and the
# map's lumps; one whose map claims a lump of 1.5 GB is refused before it is
# read; a file of 2 GB of zeros named as an OBJ scene is refused as no text
# at its first block. Each gives one line on standard error.
# Before, the WAD was read whole (2.1 GB, 24 s for --list) and the zeros as
# OBJ text (10 GB, 119 s, then "the OBJ holds no faces").
set -uo pipefail
BUILD_DIR=$1
SOURCE_DIR=$2
LEVEL="$BUILD_DIR/quorlin-level"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$WORK/stderr.txt" ] && { echo "--- stderr"; head -n 5 "$WORK/stderr.txt"; } >&2
    exit 1
}

# The cap: on the address space, which AddressSanitizer's shadow memory
# fills at once; under it, on the resident memory, which it checks itself.
# The libraries are read whole before they are searched: grep -q would stop
# at the match and ldd, still writing the rest (libzip brings many), would
# die of the closed pipe and fail the test under pipefail.
LIBRARIES=$(ldd "$LEVEL")
if grep -q libasan <<<"$LIBRARIES"; then
    capped() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=150" timeout 20 "$@"; }
else
    capped() { timeout 20 prlimit --as=$((100 << 20)) "$@"; }
fi

# Little-endian numbers of a WAD's header and directory.
u32() { od -An -tu4 -j "$2" -N 4 "$1" | tr -d ' '; }
put32() {
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($3 & 255)) $((($3 >> 8) & 255)) $((($3 >> 16) & 255)) \
        $((($3 >> 24) & 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# sparse FILE: the fixture's lumps where they are, the directory moved to the
# end of 2 GB.
FIXTURE="$SOURCE_DIR/tests/level/fixtures/rooms_gl.wad"
SIZE=$((2 << 30))
sparse() {
    local count offset at
    count=$(u32 "$FIXTURE" 4)
    offset=$(u32 "$FIXTURE" 8)
    at=$((SIZE - 16 * count))
    cp "$FIXTURE" "$1"
    truncate -s "$SIZE" "$1"
    tail -c +$((offset + 1)) "$FIXTURE" | dd of="$1" bs=4096 seek="$at" oflag=seek_bytes conv=notrunc status=none
    put32 "$1" 8 "$at"
    echo "$at"
}
directory=$(sparse "$WORK/sparse.wad")
directory_claim=$(sparse "$WORK/claim.wad")
# THINGS is lump 1: its size claims 1.5 GB of the hole.
put32 "$WORK/claim.wad" $((directory_claim + 16 + 4)) $((1500 << 20))
truncate -s "$SIZE" "$WORK/zeros.obj"
[ "$(stat -c %s "$WORK/sparse.wad")" -eq "$SIZE" ] || fail "the sparse WAD is not 2 GB"
[ "$(du -k "$WORK/sparse.wad" | cut -f1)" -lt 1024 ] || fail "the sparse WAD takes disk space"

# Each case: the status, the line on standard error (a part of it), the words.
CASES=(
    "0|MAP01|import $WORK/sparse.wad --list"
    "0|imported level: sound (9 cells|import $WORK/sparse.wad --map MAP01"
    "2|: lump 1 ('THINGS') of map 'MAP01' is 1572864000 bytes, more than the 8388608 a map's lump is read with|import $WORK/claim.wad --map MAP01"
    "2|zeros.obj: byte 1 is a NUL byte: this is no text, so no OBJ scene|import $WORK/zeros.obj"
)
for entry in "${CASES[@]}"; do
    IFS='|' read -r want words command <<<"$entry"
    status=0
    # shellcheck disable=SC2086
    capped "$LEVEL" $command >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" || status=$?
    [ "$status" -eq "$want" ] || fail "$command: exit status $status, expected $want"
    grep -qF -- "$words" "$WORK/stdout.txt" "$WORK/stderr.txt" || fail "$command: no '$words'"
    [ "$want" -eq 0 ] || [ "$(wc -l <"$WORK/stderr.txt")" -eq 1 ] || fail "$command: not one line on standard error"
done
echo "hostile_files: ok (directory at byte $directory of a 2 GB WAD)"
