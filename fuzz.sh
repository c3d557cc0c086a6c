#!/usr/bin/env bash
# Fuzzes every outside input: builds the libFuzzer targets of tests/fuzz in
# build-fuzz and runs each for SECONDS (default 60), one after another. Prints
# per target the executions run and what it found; exits non-zero when any
# target found a fault (the inputs are kept in build-fuzz/findings/<target>/:
# fix the fault and move the input to tests/fuzz/regressions/<target>/).
set -uo pipefail
cd "$(dirname "$0")"
source tools/scripts/deps.sh
source tools/scripts/fuzz.sh
quorlin_install_deps || exit 1

SECONDS_PER_TARGET=${1:-60}
case "$SECONDS_PER_TARGET" in
    '' | *[!0-9]*) echo "usage: ./fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
JOBS=$(nproc 2>/dev/null || echo 2)

echo "== build"
quorlin_build_fuzz || exit 1

echo "== fuzzing, $SECONDS_PER_TARGET s per target"
failed=0
for name in $(quorlin_fuzz_targets); do
    quorlin_fuzz_run "$name" "$SECONDS_PER_TARGET" || failed=1
done
exit $failed
