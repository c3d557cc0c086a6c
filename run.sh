#!/usr/bin/env bash
# Installs what is missing, builds, and starts the test bed in build/run, a
# working folder that holds the shipped level. Without a display it runs a
# short scripted walk under Xvfb instead and prints the screenshots' paths.
#   ./run.sh [LEVEL] [OPTIONS]   (see build/quorlin --help)
#   ./run.sh FILE.wad|FILE.pk3 --map NAME [OPTIONS]
#   ./run.sh FILE.bsp [OPTIONS]
# A level is named by its path from where run.sh is started; the arguments
# go on to the test bed, and to the scripted walk without a display. A map of
# a Doom WAD file or of a Quake III archive (.pk3), or a lone Quake III map
# (.bsp), is imported into the run folder first (as FILENAME-MAP.mod) and the
# test bed starts at the map's player start; a --start among the options puts
# it elsewhere.
set -euo pipefail
CALLER=$PWD
cd "$(dirname "$0")"

ARGS=()
for arg in "$@"; do
    if [[ "$arg" != -* && "$arg" != /* && -f "$CALLER/$arg" ]]; then
        arg="$CALLER/$arg"
    fi
    ARGS+=("$arg")
done
source tools/scripts/deps.sh
quorlin_install_deps

# The first four bytes of a file, NUL bytes dropped: bash would drop them
# with a warning of its own before the line that says what is wrong.
magic() { head -c 4 "$1" | tr -d '\0'; }

# FILE --map NAME names a map of a WAD file or of a Quake III archive (a zip
# file); a lone Quake III map is imported whole.
is_map_file() { [[ "$1" == [IP]WAD || "$1" == PK$'\003\004' ]]; }
WAD=""
if [ "${#ARGS[@]}" -ge 2 ] && [ "${ARGS[1]}" = "--map" ]; then
    WAD=${ARGS[0]}
    if [ "${#ARGS[@]}" -lt 3 ] || [ -z "${ARGS[2]}" ]; then
        echo "run.sh: --map wants the name of a map (quorlin-level import $WAD --list names them)" >&2
        exit 2
    fi
    if [ ! -f "$WAD" ] || [ ! -r "$WAD" ]; then
        echo "run.sh: $WAD: no such file, or it cannot be read" >&2
        exit 2
    fi
    if ! is_map_file "$(magic "$WAD")"; then
        echo "run.sh: $WAD is not a WAD file or a .pk3 archive (it does not start with IWAD, PWAD or a zip" \
            "file's PK)" >&2
        exit 2
    fi
    MAP=${ARGS[2]}
    ARGS=(${ARGS[@]+"${ARGS[@]:3}"})
elif [ "${#ARGS[@]}" -ge 1 ] && [ -f "${ARGS[0]}" ] && is_map_file "$(magic "${ARGS[0]}")"; then
    echo "run.sh: ${ARGS[0]} holds maps: name one of them with --map NAME" \
        "(quorlin-level import ${ARGS[0]} --list names them)" >&2
    exit 2
elif [ "${#ARGS[@]}" -ge 1 ] && [ -f "${ARGS[0]}" ] && [ "$(magic "${ARGS[0]}")" = IBSP ]; then
    WAD=${ARGS[0]}
    MAP=""
    ARGS=(${ARGS[@]+"${ARGS[@]:1}"})
fi

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build >/dev/null
if [ -n "$WAD" ]; then
    cmake --build build -j"$JOBS" --target quorlin quorlin-level
else
    cmake --build build -j"$JOBS" --target quorlin
fi

RUN_DIR=build/run
mkdir -p "$RUN_DIR"
cp levels/TestLevel.mod "$RUN_DIR/"

if [ -n "$WAD" ]; then
    # The level is named after the file and the map, in characters a file
    # name can always hold.
    base=$(basename "$WAD")
    if [ -n "$MAP" ]; then
        LEVEL="$PWD/$RUN_DIR/$(tr -c 'A-Za-z0-9_\n-' _ <<<"${base%.*}-$(tr a-z A-Z <<<"$MAP")").mod"
        IMPORT=(--map "$MAP")
    else
        LEVEL="$PWD/$RUN_DIR/$(tr -c 'A-Za-z0-9_\n-' _ <<<"${base%.*}").mod"
        IMPORT=()
    fi
    LOG=$(mktemp)
    status=0
    build/quorlin-level import "$WAD" ${IMPORT[@]+"${IMPORT[@]}"} >"$LEVEL" 2>"$LOG" || status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
        # The import's own one line says why.
        head -n 1 "$LOG" >&2
        rm -f "$LOG" "$LEVEL"
        exit 2
    fi
    cat "$LOG" >&2
    # The summary line ends in --start X Y Z YAW: the map's player start.
    START=$(grep -o -- '--start [^ ]* [^ ]* [^ ]* [^ ]*$' "$LOG" | tail -n 1 || true)
    rm -f "$LOG"
    [ "$status" -eq 0 ] || echo "run.sh: the level check found faults in $LEVEL; starting it all the same" >&2
    # shellcheck disable=SC2206
    ARGS=("$LEVEL" $START ${ARGS[@]+"${ARGS[@]}"})
fi

if [ -n "${DISPLAY:-}" ]; then
    cd "$RUN_DIR"
    exec ../quorlin ${ARGS[@]+"${ARGS[@]}"}
fi

echo "No display (\$DISPLAY is empty): running a scripted walk under Xvfb instead."
exec bash tools/scripts/walk.sh "$PWD/build/quorlin" "$PWD/$RUN_DIR" "$PWD/$RUN_DIR/shots" ${ARGS[@]+"${ARGS[@]}"}
