# Installs the system packages that run.sh, test.sh and fuzz.sh need, when any
# of them is missing. Sourced by those three. Tools that no script runs name
# their own packages in docs/ (plotframes.py in benchmarks.md, format.sh in
# layout.md).
#   build: compiler, CMake, pkg-config (finds Lua), the libraries linked, and
#     Boost's headers (libboost-dev: Boost.Geometry for the level build),
#     and CGAL's (libcgal-dev, header-only: the OBJ import cuts faces that
#     are not convex with its polygon partition; it brings GMP's and MPFR's
#     headers and libraries, and a few Boost development packages)
#   tests: GoogleTest; Google Benchmark (quorlin-bench)
#   headless runs: Xvfb (xvfb), Mesa's software GL driver, xdotool, xwininfo
#     (x11-utils), and ImageMagick's convert, import and compare
#     (imagemagick) for screenshots and their checks
#   the level plan's picture (tests/level/map_test.cpp): ImageMagick reads
#     SVG only through rsvg-convert (librsvg2-bin), which --no-install-recommends
#     does not bring
#   WAD maps: libglbsp-dev (the GL nodes quorlin-level import builds), and
#     freedoom, free WAD maps to try the import on (the WAD tests, the
#     end-to-end test and the docs' examples import some of its maps)
#   Quake III maps: libzip-dev (quorlin-level reads the maps of .pk3
#     archives through it), and OpenArena's 100 maps in their archives:
#     openarena-081-maps (pak1-maps.pk3, which the BSP tests read),
#     openarena-085-data and openarena-088-data (the maps of its patches)
#   fuzz targets: clang 14 with libFuzzer and the sanitizers' runtimes
#   plotframes.py's refusal without matplotlib (tests/e2e/helper_words.sh):
#     python3, the system Python it runs on
# Every program a test or script calls is installed here, or comes with every
# Debian root (Priority required): bash, dash (/bin/sh of std::system),
# coreutils (timeout, od, stat, mktemp, realpath, nproc, seq, ...), grep,
# sed, mawk (awk), findutils (find, xargs), diffutils (diff, cmp), util-linux
# (prlimit), libc-bin (ldd), dpkg and apt-get. A test that needs a program missing here fails; change this list
# with the tests, and try it with tools/scripts/cleanroom.sh.
QUORLIN_PACKAGES="build-essential cmake pkg-config libgtest-dev libbenchmark-dev
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri liblua5.1-0-dev libtinyobjloader-dev libboost-dev
  libcgal-dev
  xvfb x11-utils xdotool imagemagick librsvg2-bin clang-14 libclang-rt-14-dev
  libglbsp-dev freedoom libzip-dev openarena-081-maps openarena-085-data openarena-088-data python3"

quorlin_install_deps() {
    local missing="" p
    for p in $QUORLIN_PACKAGES; do
        # Installed, not merely known: dpkg -s also answers for a removed
        # package whose configuration files were left behind.
        [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null || return 1
}
