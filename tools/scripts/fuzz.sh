# The fuzz targets: build them and run them. Sourced by fuzz.sh and test.sh.
#
# Every tests/fuzz/<name>_fuzz.cpp is one libFuzzer target, built with
# clang 14, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz.
# Its seed inputs are tests/fuzz/corpus/<name>/, the inputs that once found a
# fault tests/fuzz/regressions/<name>/, its dictionary tests/fuzz/<name>.dict
# and extra libFuzzer flags, if it needs any, tests/fuzz/<name>.options (one
# line). Inputs the project keeps elsewhere (the script tests, say) are named
# in tests/fuzz/<name>.seeds, one path or pattern a line, and serve as seeds
# where they stand. Inputs a run finds new go to build-fuzz/corpus/<name>/ and faults to
# build-fuzz/findings/<name>/.
QUORLIN_FUZZ_BUILD=build-fuzz

quorlin_build_fuzz() {
    local launcher=""
    command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    cmake -S . -B "$QUORLIN_FUZZ_BUILD" -DQUORLIN_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
        $launcher >/dev/null
    cmake --build "$QUORLIN_FUZZ_BUILD" -j"${JOBS:-2}"
}

# The target names, from the sources.
quorlin_fuzz_targets() {
    local source
    for source in tests/fuzz/*_fuzz.cpp; do
        [ -e "$source" ] || continue
        source=${source##*/}
        echo "${source%_fuzz.cpp}"
    done
}

quorlin_fuzz_flags() {
    local name=$1
    [ -f "tests/fuzz/$name.dict" ] && printf -- '-dict=tests/fuzz/%s.dict ' "$name"
    [ -f "tests/fuzz/$name.options" ] && tr '\n' ' ' < "tests/fuzz/$name.options"
    # The targets' own messages (one line per refused input) would drown
    # libFuzzer's; crash reports still come through.
    printf -- '-close_fd_mask=3 -timeout=25 -rss_limit_mb=2048 '
}

# The seed files named in tests/fuzz/<name>.seeds.
quorlin_fuzz_seed_files() {
    local name=$1 pattern
    [ -f "tests/fuzz/$name.seeds" ] || return 0
    while read -r pattern; do
        [ -n "$pattern" ] || continue
        # shellcheck disable=SC2086
        ls -1 $pattern 2>/dev/null
    done < "tests/fuzz/$name.seeds"
}

# Runs every seed and regression input of one target once; fails on the
# first fault.
quorlin_fuzz_replay_inputs() {
    local name=$1 inputs="" dir
    for dir in "tests/fuzz/corpus/$name" "tests/fuzz/regressions/$name"; do
        [ -d "$dir" ] && inputs="$inputs $(find "$dir" -type f | sort | tr '\n' ' ')"
    done
    inputs="$inputs $(quorlin_fuzz_seed_files "$name" | tr '\n' ' ')"
    inputs=$(echo $inputs)
    if [ -z "$inputs" ]; then
        echo "$name: no inputs"
        return 0
    fi
    # Each input has its own time limit (-timeout); the whole replay is
    # bounded too, so that CI stays within its time.
    # shellcheck disable=SC2046
    timeout 600 "$QUORLIN_FUZZ_BUILD/fuzz/${name}_fuzz" $(quorlin_fuzz_flags "$name") $inputs >"$QUORLIN_FUZZ_BUILD/$name.replay.log" 2>&1 || {
        tail -n 40 "$QUORLIN_FUZZ_BUILD/$name.replay.log"
        echo "$name: an input fails (log: $QUORLIN_FUZZ_BUILD/$name.replay.log)"
        return 1
    }
    echo "$name: $(echo "$inputs" | wc -w) inputs run, no fault"
}

# Fuzzes one target for the given seconds and says what it ran and found.
quorlin_fuzz_run() {
    local name=$1 seconds=$2
    local work="$QUORLIN_FUZZ_BUILD/corpus/$name" findings="$QUORLIN_FUZZ_BUILD/findings/$name"
    local log="$QUORLIN_FUZZ_BUILD/$name.fuzz.log" status=0
    mkdir -p "$work" "$findings" "tests/fuzz/corpus/$name"
    local seed
    for seed in $(quorlin_fuzz_seed_files "$name"); do
        cp "$seed" "$work/seed-${seed//\//-}"
    done
    # Findings of this run are told from earlier ones by their time.
    local stamp="$QUORLIN_FUZZ_BUILD/$name.fuzz.start"
    touch "$stamp"
    # shellcheck disable=SC2046
    "$QUORLIN_FUZZ_BUILD/fuzz/${name}_fuzz" $(quorlin_fuzz_flags "$name") -max_total_time="$seconds" \
        -print_final_stats=1 -artifact_prefix="$findings/" "$work" "tests/fuzz/corpus/$name" \
        $( [ -d "tests/fuzz/regressions/$name" ] && echo "tests/fuzz/regressions/$name" ) >"$log" 2>&1 || status=$?
    local runs found
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    found=$(find "$findings" -type f -newer "$stamp" 2>/dev/null | sort)
    if [ "$status" -eq 0 ] && [ -z "$found" ]; then
        echo "$name: ${runs:-?} executions in $seconds s, found nothing"
        return 0
    fi
    echo "$name: ${runs:-?} executions, FOUND (exit status $status):"
    grep -m 3 -E "ERROR: |runtime error|_fuzz: " "$log" | sed 's/^/    /'
    echo "$found" | sed 's/^/    /'
    echo "    log: $log"
    return 1
}
