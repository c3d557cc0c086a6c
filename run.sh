#!/usr/bin/env bash
# Installs what is missing, builds, and starts the test bed in build/run, a
# working folder that holds the shipped level. Without a display it runs a
# short scripted walk under Xvfb instead and prints the screenshots' paths.
#   ./run.sh [LEVEL] [OPTIONS]   (see build/quorlin --help)
# A level is named by its path from where run.sh is started; the arguments
# go on to the test bed, and to the scripted walk without a display.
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

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build >/dev/null
cmake --build build -j"$JOBS" --target quorlin

RUN_DIR=build/run
mkdir -p "$RUN_DIR"
cp levels/TestLevel.mod "$RUN_DIR/"

if [ -n "${DISPLAY:-}" ]; then
    cd "$RUN_DIR"
    exec ../quorlin ${ARGS[@]+"${ARGS[@]}"}
fi

echo "No display (\$DISPLAY is empty): running a scripted walk under Xvfb instead."
exec bash tools/scripts/walk.sh "$PWD/build/quorlin" "$PWD/$RUN_DIR" "$PWD/$RUN_DIR/shots" ${ARGS[@]+"${ARGS[@]}"}
