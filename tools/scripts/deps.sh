# Installs the system packages the build, the tests and the headless runs need,
# when any of them is missing. Sourced by run.sh and test.sh.
QUORLIN_PACKAGES="build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri liblua5.1-0-dev lua5.1
  xvfb xauth x11-utils xdotool imagemagick x11-apps mesa-utils clang-14 libclang-rt-14-dev python3-matplotlib
  libtinyobjloader-dev librsvg2-bin"

quorlin_install_deps() {
    local missing=""
    for p in $QUORLIN_PACKAGES; do
        dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null || return 1
}
