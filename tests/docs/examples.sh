# The README and docs/*.md against the programs they describe: every example
# block marked for it is run and what it prints compared with what the block
# shows, and every relative link and picture of those files must name a file
# (and a heading, after a '#') that is there.
#   bash examples.sh BUILD_DIR SOURCE_DIR
#
# A block is checked when the line right before its opening fence is
#   <!-- example -->
# or, with directives separated by ';',
#   <!-- example: standard output only; varies: REGEX; varies: REGEX -->
# Each line of the block that starts with '$ ' is a command, run by bash in
# the order the file gives, the lines up to the next command are what it
# prints (standard output and standard error together; "standard output only"
# leaves standard error out). The commands of one file run in one scratch
# folder, where build/ is the build folder and every other entry of the
# source folder is at hand under its own name, so the paths read as they do
# from the source folder, and a file one block writes is there for the next.
# "varies: REGEX" (an extended regular expression, as awk takes it) marks a
# part that differs from run to run or machine to machine, a time or a rate:
# every match, in the block and in what the command printed, becomes '…'
# before they are compared. "file: PATH" says the block is the file PATH of
# the source folder, word for word; nothing is run.
set -uo pipefail
BUILD_DIR=$(realpath "$1")
SOURCE_DIR=$(realpath "$2")
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
# Under the sanitizers LeakSanitizer lists the suppressions it used (libglbsp's
# blocks, in a WAD import) on standard error: the leak checks stay, the list goes.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

FAILURES=0
BLOCKS=0
COMMANDS=0
LINKS=0

failed() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}

# Replaces every match of each "varies" pattern with '…'.
mask() {
    local file=$1 pattern
    for pattern in "${VARIES[@]}"; do
        PATTERN=$pattern awk '{ gsub(ENVIRON["PATTERN"], "…"); print }' "$file" >"$file.masked" &&
            mv "$file.masked" "$file"
    done
}

# Runs one command of a block in the file's scratch folder and compares its
# output with the lines the block shows after it.
run_command() {
    local where=$1 command=$2 expected=$3 status=0
    local printed="$SCRATCH/printed" shown="$SCRATCH/shown"
    COMMANDS=$((COMMANDS + 1))
    printf '%s' "$expected" >"$shown"
    if [ "$STDOUT_ONLY" = 1 ]; then
        (cd "$WORK" && timeout 120 bash -c "$command") >"$printed" 2>/dev/null </dev/null || status=$?
    else
        (cd "$WORK" && timeout 120 bash -c "$command") >"$printed" 2>&1 </dev/null || status=$?
    fi
    # Statuses 1 and 2 are the level tools' findings and refusals, which the
    # block shows; a crash, a time-out or a missing program shows nothing.
    if [ "$status" -gt 2 ]; then
        failed "$where: \$ $command: exit status $status"
        head -n 20 "$printed" >&2
        return
    fi
    mask "$shown"
    mask "$printed"
    if ! diff -u --label "$where (shown)" --label "$where (printed)" "$shown" "$printed" >"$SCRATCH/diff"; then
        failed "$where: \$ $command prints otherwise"
        cat "$SCRATCH/diff" >&2
    fi
}

# Checks one marked block: its lines (the fence's indentation taken off),
# the directives of its marker, and where it starts.
check_block() {
    local doc=$1 start=$2 directives=$3 body=$4
    local directive value command="" expected="" line file="" n=0 command_line=0
    BLOCKS=$((BLOCKS + 1))
    VARIES=()
    STDOUT_ONLY=0
    IFS=';' read -r -a parts <<<"$directives"
    for directive in "${parts[@]}"; do
        directive=${directive#"${directive%%[! ]*}"}
        directive=${directive%"${directive##*[! ]}"}
        case "$directive" in
        "") ;;
        "standard output only") STDOUT_ONLY=1 ;;
        varies:*) value=${directive#varies:}; VARIES+=("${value# }") ;;
        file:*) value=${directive#file:}; file=${value# } ;;
        *) failed "$doc:$start: unknown directive '$directive'"; return ;;
        esac
    done
    if [ -n "$file" ]; then
        if [ ! -f "$SOURCE_DIR/$file" ]; then
            failed "$doc:$start: no file $file"
        elif ! diff -u --label "$doc:$start (shown)" --label "$file" <(printf '%s' "$body") "$SOURCE_DIR/$file" >&2; then
            failed "$doc:$start: the block is not $file"
        fi
        return
    fi
    while IFS= read -r line; do
        n=$((n + 1))
        if [[ "$line" == '$ '* ]]; then
            [ "$command_line" -gt 0 ] && run_command "$doc:$command_line" "$command" "$expected"
            command=${line#\$ }
            command_line=$((start + n))
            expected=""
        elif [ "$command_line" -eq 0 ]; then
            failed "$doc:$((start + n)): an example block starts with a command ('\$ ...')"
            return
        else
            expected+="$line"$'\n'
        fi
    done <<<"${body%$'\n'}"
    [ "$command_line" -gt 0 ] && run_command "$doc:$command_line" "$command" "$expected"
}

# The heading anchors of a Markdown file, one a line, as links name them:
# lower case, punctuation dropped, spaces as hyphens.
anchors() {
    awk '/^ ? ? ?```/ { fenced = !fenced } !fenced && /^#+ / {
        sub(/^#+ /, ""); $0 = tolower($0); gsub(/[^a-z0-9 _-]/, ""); gsub(/ /, "-"); print }' "$1"
}

# Every relative link and picture outside code names a file that is there,
# and a heading of it after a '#'.
check_links() {
    local doc=$1 dir target path anchor target_file
    dir=$(dirname "$SOURCE_DIR/$doc")
    while IFS= read -r target; do
        LINKS=$((LINKS + 1))
        path=${target%%#*}
        anchor=""
        [[ "$target" == *'#'* ]] && anchor=${target#*#}
        if [ -n "$path" ] && [ ! -e "$dir/$path" ]; then
            failed "$doc: the link ($target) names no file"
        fi
        target_file="$SOURCE_DIR/$doc"
        [ -n "$path" ] && target_file="$dir/$path"
        if [ -n "$anchor" ] && [ -f "$target_file" ] && ! anchors "$target_file" | grep -qxF -- "$anchor"; then
            failed "$doc: the link ($target) names no heading"
        fi
    done < <(awk '/^ ? ? ?```/ { fenced = !fenced; next } !fenced' "$SOURCE_DIR/$doc" |
             sed -E 's/`[^`]*`//g' | grep -oE '\]\([^) ]+\)' | sed -E 's/^\]\(//; s/\)$//' |
             grep -vE '^[a-z]+:')
}

# A fence opens with its indentation kept (a block in a list item is indented;
# four spaces make code, which is shown, not run) and closes alone on its line;
# the marker stands alone on the line before.
FENCE_START="^( {0,3})\`\`\`"
FENCE_END="^ {0,3}\`\`\` *\$"
MARKER="^ {0,3}<!-- example(: (.*))? --> *\$"
LOOSE_MARKER="^ {0,3}<!-- *example"

check_doc() {
    local doc=$1 line n=0 fence="" indent="" start=0 directives="" marked=0 pending=-1 body=""
    local entries=() entry
    WORK="$SCRATCH/work-${doc//\//-}"
    for entry in "$SOURCE_DIR"/*; do
        [ "$entry" = "$SOURCE_DIR/build" ] || entries+=("$entry")
    done
    mkdir -p "$WORK" && ln -s "$BUILD_DIR" "$WORK/build" && ln -s "${entries[@]}" "$WORK/"
    while IFS= read -r line || [ -n "$line" ]; do
        n=$((n + 1))
        if [ -n "$fence" ]; then
            if [[ "$line" =~ $FENCE_END ]]; then
                [ "$marked" = 1 ] && check_block "$doc" "$start" "$directives" "$body"
                fence="" marked=0 body=""
            elif [ "$marked" = 1 ]; then
                body+="${line#"$indent"}"$'\n'
            fi
            continue
        fi
        if [[ "$line" =~ $FENCE_START ]]; then
            fence=1 indent=${BASH_REMATCH[1]} start=$n
            [ "$pending" -ge 0 ] && marked=1
            pending=-1
            continue
        fi
        [ "$pending" -ge 0 ] && failed "$doc:$pending: the example marker is not right before a block"
        pending=-1
        if [[ "$line" =~ $MARKER ]]; then
            pending=$n directives=${BASH_REMATCH[2]}
        elif [[ "$line" =~ $LOOSE_MARKER ]]; then
            failed "$doc:$n: a marker this test does not read: $line"
        fi
    done <"$SOURCE_DIR/$doc"
    [ -n "$fence" ] && failed "$doc:$start: the block is not closed"
    check_links "$doc"
}

cd "$SOURCE_DIR" || exit 1
for doc in README.md docs/*.md; do
    check_doc "$doc"
done
# A marker spelt so that no block is read would pass unseen.
[ "$BLOCKS" -gt 0 ] || failed "no example block is marked"
echo "docs: $BLOCKS example blocks, $COMMANDS commands, $LINKS links; $FAILURES failed"
[ "$FAILURES" -eq 0 ]
