#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the
# script tests and the end-to-end tests under Xvfb; then builds the tests a
# second time under AddressSanitizer and UndefinedBehaviorSanitizer and runs
# them; last, runs the fuzz targets' seed and regression inputs through the
# targets (built with clang, libFuzzer and both sanitizers; ./fuzz.sh fuzzes
# them). Exits non-zero on any failure, and when a process it started is
# still running at its end.
set -euo pipefail
cd "$(dirname "$0")"

# Every process the run starts carries this mark in its environment, and
# none may be left when it ends, whatever ended it: an X server or a program
# that a test left behind is named, stopped and fails the run. Processes
# that are not this run's do not carry the mark.
export QUORLIN_TEST_RUN="$$-$(date +%s%N)"
left_running() {
    local mark=$QUORLIN_TEST_RUN
    # The search's own processes do not carry the mark.
    export -n QUORLIN_TEST_RUN
    grep -lsxzF "QUORLIN_TEST_RUN=$mark" /proc/[0-9]*/environ | sed 's|^/proc/\([0-9]*\)/environ$|\1|' || true
    export QUORLIN_TEST_RUN=$mark
}
check_left_running() {
    local status=$? left p
    trap - EXIT
    left=$(left_running)
    if [ -n "$left" ]; then
        echo "== processes the tests started and left running:" >&2
        ps -o pid,ppid,etime,args -p "$(echo $left | tr ' ' ,)" >&2 || true
        for p in $left; do kill "$p" 2>/dev/null || true; done
        echo "FAILED: the tests left processes running" >&2
        [ "$status" -ne 0 ] || status=1
    fi
    exit "$status"
}
trap check_left_running EXIT
source tools/scripts/deps.sh
source tools/scripts/fuzz.sh
quorlin_install_deps

JOBS=$(nproc 2>/dev/null || echo 2)

# Where ccache is installed the three builds go through it, with paths taken
# from this checkout's root, so that a fresh clone compiles only what changed
# since the machine last built these sources. Without it nothing changes.
LAUNCHER=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "== build"
cmake -S . -B build ${LAUNCHER[@]+"${LAUNCHER[@]}"} >/dev/null
cmake --build build -j"$JOBS"

echo "== tests"
ctest --test-dir build --output-on-failure -j"$JOBS"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DQUORLIN_SANITIZE=ON ${LAUNCHER[@]+"${LAUNCHER[@]}"} >/dev/null
cmake --build build-asan -j"$JOBS"
# The GUI program runs with leak checks off but for one end-to-end run
# (tests/e2e/quit_leaks.sh), which lets through only the blocks Mesa's driver
# keeps after it is unloaded (their stacks name no module). Everything else
# keeps them on; libglbsp's own blocks are left out (tests/lsan.supp).
ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
    ctest --test-dir build-asan --output-on-failure -j"$JOBS"

echo "== fuzz targets: seed and regression inputs"
quorlin_build_fuzz
for name in $(quorlin_fuzz_targets); do
    quorlin_fuzz_replay_inputs "$name"
done

echo "== all tests passed"
