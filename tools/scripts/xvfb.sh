# Helpers to run the program under a private Xvfb server and drive it with
# xdotool. Sourced by tools/scripts/walk.sh, tools/scripts/viewrates.sh and the
# end-to-end tests.
#
#   quorlin_start_xvfb            starts Xvfb on a free display, exports DISPLAY
#                                 (once: while it runs, it serves every call)
#   quorlin_wait_window [secs [pid]]  waits for the "Quorlin Test1" window,
#                                 sets WID; returns 2 at once if process pid ends
#   quorlin_wait_program PID ERR [secs]  waits for the window of the program
#                                 PID; if the program ends first (or just
#                                 after its window shows), prints its own
#                                 words (its standard error, file ERR) and
#                                 returns non-zero at once
#   quorlin_shot FILE             screenshot of the window as PNG
#   quorlin_take NAME             once the last input has been drawn, a
#                                 screenshot as $SHOTS/NAME.png; prints its path
#   quorlin_hold KEY SECS         holds a key down for SECS seconds
#   quorlin_wait_text RE FILE [secs]  waits until FILE has a line matching RE
#   quorlin_stop_xvfb             stops the server

quorlin_start_xvfb() {
    # A server this shell started and that still runs serves on: a second
    # one would take its place in QUORLIN_XVFB_PID, and quorlin_stop_xvfb
    # would then stop only that one and leave the first running.
    if [ -n "${QUORLIN_XVFB_PID:-}" ] && kill -0 "$QUORLIN_XVFB_PID" 2>/dev/null; then
        return 0
    fi
    # Xvfb picks the display itself (-displayfd) and writes its number once it
    # accepts connections. Choosing a free number here instead races with
    # other servers started at the same moment, such as tests running side by
    # side: the loser's program would talk to the winner's server.
    local file i d=""
    file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp -r \
        3>"$file" >/dev/null 2>&1 &
    QUORLIN_XVFB_PID=$!
    for i in $(seq 1 200); do
        # The number is complete once its line is.
        if [ "$(tail -c1 "$file" | wc -l)" -eq 1 ]; then
            d=$(tr -dc 0-9 <"$file")
            break
        fi
        kill -0 "$QUORLIN_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$file"
    if [ -z "$d" ]; then
        echo "Xvfb did not start" >&2
        quorlin_stop_xvfb
        return 1
    fi
    export DISPLAY=:$d
}

quorlin_stop_xvfb() {
    [ -n "${QUORLIN_XVFB_PID:-}" ] || return 0
    kill "$QUORLIN_XVFB_PID" 2>/dev/null
    wait "$QUORLIN_XVFB_PID" 2>/dev/null
    QUORLIN_XVFB_PID=""
}

quorlin_wait_window() {
    local limit=${1:-20} pid=${2:-} i
    WID=""
    for i in $(seq 1 $((limit * 20))); do
        WID=$(xdotool search --name '^Quorlin Test1$' 2>/dev/null | head -n1 || true)
        [ -n "$WID" ] && { xdotool mousemove --window "$WID" 300 300; return 0; }
        # A program that refused its level or its options opens no window:
        # waiting on would only hide why.
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            return 2
        fi
        sleep 0.05
    done
    echo "no window titled 'Quorlin Test1' within ${limit}s" >&2
    return 1
}

quorlin_wait_program() {
    local pid=$1 err=$2 limit=${3:-20} status=0 i
    quorlin_wait_window "$limit" "$pid" || status=$?
    # The program may open its window before it refuses its start point.
    for i in $(seq 1 20); do
        [ "$status" -eq 0 ] || break
        kill -0 "$pid" 2>/dev/null || status=2
        sleep 0.05
    done
    [ "$status" -eq 2 ] || return "$status"
    status=0
    wait "$pid" 2>/dev/null || status=$?
    cat "$err" >&2
    echo "the program ended with status $status before it could be used" >&2
    [ "$status" -ne 0 ] && return "$status"
    return 1
}

quorlin_shot() {
    # A window that went away leaves import waiting for ever.
    timeout 30 import -window "$WID" "$1"
}

quorlin_take() {
    sleep 0.3
    quorlin_shot "$SHOTS/$1.png" && echo "$SHOTS/$1.png"
}

quorlin_hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
    # The program reads the release before the next input.
    sleep 0.1
}

quorlin_wait_text() {
    local pattern=$1 file=$2 limit=${3:-20} i
    for i in $(seq 1 $((limit * 20))); do
        grep -q -- "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

# Colour of one pixel of a screenshot, as ImageMagick prints it.
quorlin_pixel() {
    /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:
}
