# Helpers to run the program under a private Xvfb server and drive it with
# xdotool. Sourced by run.sh and the end-to-end tests.
#
#   quorlin_start_xvfb            starts Xvfb on a free display, exports DISPLAY
#   quorlin_wait_window [secs]    waits for the "Quorlin Test1" window, sets WID
#   quorlin_shot FILE             screenshot of the window as PNG
#   quorlin_stop_xvfb             stops the server

quorlin_start_xvfb() {
    local d
    for d in $(seq 90 160); do
        [ -e /tmp/.X$d-lock ] || [ -e /tmp/.X11-unix/X$d ] || break
    done
    Xvfb :$d -screen 0 800x700x24 -nolisten tcp -r >/dev/null 2>&1 &
    QUORLIN_XVFB_PID=$!
    export DISPLAY=:$d
    local i
    for i in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    echo "Xvfb did not start on :$d" >&2
    return 1
}

quorlin_stop_xvfb() {
    [ -n "$QUORLIN_XVFB_PID" ] && kill "$QUORLIN_XVFB_PID" 2>/dev/null
    wait "$QUORLIN_XVFB_PID" 2>/dev/null
    QUORLIN_XVFB_PID=""
}

quorlin_wait_window() {
    local limit=${1:-20} i
    WID=""
    for i in $(seq 1 $((limit * 20))); do
        WID=$(xdotool search --name '^Quorlin Test1$' 2>/dev/null | head -n1 || true)
        [ -n "$WID" ] && { xdotool mousemove --window "$WID" 300 300; return 0; }
        sleep 0.05
    done
    echo "no window titled 'Quorlin Test1' within ${limit}s" >&2
    return 1
}

quorlin_shot() {
    import -window "$WID" "$1"
}

# Colour of one pixel of a screenshot, as ImageMagick prints it.
quorlin_pixel() {
    /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:
}
