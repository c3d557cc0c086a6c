#!/usr/bin/env bash
# Runs ./test.sh as a new machine would: in a fresh Debian root of this
# machine's own release that holds only what debootstrap lays down and a
# fresh clone of HEAD (committed files only). Whatever test.sh needs it must
# install itself, through tools/scripts/deps.sh: a package missing from that
# list fails here, where a machine that kept the package hides the fault.
#
# Which root: debootstrap's default variant, the packages of priority
# required and important, which is what Debian's installer lays down before
# any task is chosen and the closest of debootstrap's variants to a new
# Debian 12 machine. minbase (required and apt only) lacks things such a
# machine has; QUORLIN_CLEANROOM_VARIANT=minbase tries it all the same. The
# packages come from the archive apt-get on this machine already uses, read
# from its apt sources, and the root's apt is given those same sources and
# this machine's resolv.conf. ./test.sh runs as root through chroot, with
# /proc, /sys, /dev, /dev/pts and /dev/shm mounted, a clean environment
# (HOME, PATH, TERM; DEBIAN_FRONTEND=noninteractive and CI=true as in CI) and
# no standard input.
#
# The base root is made once and kept in QUORLIN_CLEANROOM_CACHE (default
# /var/cache/quorlin-cleanroom, outside the repository); every run works in
# a fresh copy of it that is removed afterwards, so no run changes the base.
# The mounts are undone whatever happens. Prints the stages of ./test.sh,
# ctest's counts, the closing lines and the status, and exits with that
# status; the whole output is kept in the cache folder (last-run.log). QUORLIN_CLEANROOM_KEEP=1 keeps the
# run's root for a look (remove it by hand afterwards).
#
# Needs root (debootstrap, mount, chroot) and installs debootstrap when it is
# missing. The base takes about 2 minutes the first time; ./test.sh inside
# then takes about 20 minutes on 2 cores (packages, three builds, the tests).
# Not part of ./test.sh: run it before changing deps.sh, a package, or the
# programs a test or script calls.
#   tools/scripts/cleanroom.sh
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
CACHE=${QUORLIN_CLEANROOM_CACHE:-/var/cache/quorlin-cleanroom}
VARIANT=${QUORLIN_CLEANROOM_VARIANT:-default}
CLOSING_LINES=20

say() { echo "cleanroom: $*"; }
die() { echo "cleanroom: $*" >&2; exit 2; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, mount and chroot)"
case "$VARIANT" in
    default | minbase) ;;
    *) die "QUORLIN_CLEANROOM_VARIANT is default or minbase, not '$VARIANT'" ;;
esac

# The release of this machine.
# shellcheck disable=SC1091
. /etc/os-release
if [ "${ID:-}" != debian ] || [ -z "${VERSION_CODENAME:-}" ]; then
    die "not a Debian release: ${PRETTY_NAME:-unknown}"
fi
CODENAME=$VERSION_CODENAME
ARCH=$(dpkg --print-architecture)

# The first archive apt-get uses for the release itself (binary packages of
# suite CODENAME): deb822 .sources files first, then one-line .list files.
archive_uri() {
    local uris="" f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        uris="$uris$(awk -v suite="$CODENAME" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && uris != "" && enabled != "no")
                    print uris
                types = suites = uris = enabled = field = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { if (field == "uris") uris = uris " " $0; next }
            {
                field = tolower($1); sub(/:$/, "", field)
                value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                if (field == "types") types = value
                else if (field == "suites") suites = value
                else if (field == "uris") uris = value
                else if (field == "enabled") enabled = tolower(value)
            }
            END { flush() }' "$f")"$'\n'
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        uris="$uris$(awk -v suite="$CODENAME" '
            $1 != "deb" { next }
            {
                i = 2
                if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                if ($(i + 1) == suite) print $i
            }' "$f")"$'\n'
    done
    # shellcheck disable=SC2086
    set -- $uris
    echo "${1:-}"
}

# The mount points at or under a folder, deepest first.
mounts_under() {
    awk -v dir="$1" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

unmount_all_under() {
    local point
    for point in $(mounts_under "$1"); do
        umount "$point" 2>/dev/null || umount -l "$point"
    done
}

# Removes a root folder, never while anything is still mounted in it.
remove_root() {
    local dir=$1
    [ -d "$dir" ] || return 0
    if [ -n "$(mounts_under "$dir")" ]; then
        say "left $dir in place: still mounted there: $(mounts_under "$dir" | tr '\n' ' ')"
        return 1
    fi
    rm -rf --one-file-system "$dir"
}

mkdir -p "$CACHE/runs"
CACHE=$(cd "$CACHE" && pwd -P)
BASE="$CACHE/base-$CODENAME-$ARCH-$VARIANT"
PARTIAL="$BASE.partial"
RUN=""
MAKING_BASE=0

# Processes left in the run's root (a server a test started and did not
# stop) are ended, the mounts undone, and the copy removed.
cleanup() {
    local status=$? proc _
    trap - EXIT INT TERM
    if [ -n "$RUN" ] && [ -d "$RUN" ]; then
        # Twice: a process may start another while the first pass runs.
        for _ in 1 2; do
            for proc in /proc/[0-9]*; do
                [ "$(readlink "$proc/root" 2>/dev/null)" = "$RUN" ] && kill -9 "${proc#/proc/}" 2>/dev/null
            done
        done
        unmount_all_under "$RUN"
        if [ "${QUORLIN_CLEANROOM_KEEP:-0}" = 1 ]; then
            say "the run's root is kept: $RUN"
        else
            remove_root "$RUN" || true
        fi
    fi
    if [ "$MAKING_BASE" = 1 ] && [ -d "$PARTIAL" ]; then
        unmount_all_under "$PARTIAL"
        remove_root "$PARTIAL" || true
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

STARTED=$(date +%s)

# The base root, made once; a second run waits for the first to make it.
exec 9>"$CACHE/base.lock"
flock 9
if [ ! -f "$BASE/.quorlin-base-complete" ]; then
    MIRROR=$(archive_uri)
    [ -n "$MIRROR" ] || die "no archive for $CODENAME in this machine's apt sources"
    if ! command -v debootstrap >/dev/null; then
        say "installing debootstrap"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
    fi
    say "making the base root of $CODENAME ($ARCH, variant $VARIANT) in $BASE"
    MAKING_BASE=1
    unmount_all_under "$PARTIAL"
    remove_root "$PARTIAL"
    remove_root "$BASE"
    variant_flag=()
    [ "$VARIANT" = default ] || variant_flag=(--variant="$VARIANT")
    debootstrap "${variant_flag[@]}" --arch="$ARCH" "$CODENAME" "$PARTIAL" "$MIRROR" \
        >"$CACHE/debootstrap.log" 2>&1 || {
        tail -n 20 "$CACHE/debootstrap.log"
        die "debootstrap failed (log: $CACHE/debootstrap.log)"
    }
    unmount_all_under "$PARTIAL"
    touch "$PARTIAL/.quorlin-base-complete"
    mv "$PARTIAL" "$BASE"
    MAKING_BASE=0
    say "base root made in $(($(date +%s) - STARTED)) s"
fi
exec 9>&-

# A fresh copy of the base, and a fresh clone of HEAD in it.
RUN=$(mktemp -d "$CACHE/runs/run.XXXXXX")
cp -a "$BASE/." "$RUN/"
chmod 755 "$RUN"
COMMIT=$(git -C "$REPO" rev-parse HEAD)
[ -z "$(git -C "$REPO" status --porcelain)" ] ||
    say "the work tree has uncommitted changes: only the commit is tried"
git clone --quiet --no-hardlinks "$REPO" "$RUN/root/quorlin"
git -C "$RUN/root/quorlin" checkout --quiet --detach "$COMMIT"

# What the new machine would have of this one: its name servers and its
# apt sources.
cp --remove-destination -L /etc/resolv.conf "$RUN/etc/resolv.conf"
if [ -n "$(ls /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null)" ] ||
    [ -s /etc/apt/sources.list ]; then
    rm -f "$RUN/etc/apt/sources.list" "$RUN"/etc/apt/sources.list.d/*
    [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$RUN/etc/apt/"
    for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && cp "$f" "$RUN/etc/apt/sources.list.d/"
    done
fi

mount -t proc proc "$RUN/proc"
mount -t sysfs sysfs "$RUN/sys"
mount --bind /dev "$RUN/dev"
mount --bind /dev/pts "$RUN/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$RUN/dev/shm"

LOG="$CACHE/last-run.log"
say "running ./test.sh of $COMMIT in $RUN (output: $LOG)"
TEST_STARTED=$(date +%s)
status=0
# In the background, so that an interrupt is acted on at once: the clean-up
# ends what runs in the root.
chroot "$RUN" /usr/bin/env -i HOME=/root TERM=dumb CI=true DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c 'cd /root/quorlin && exec ./test.sh' </dev/null >"$LOG" 2>&1 &
wait $! || status=$?
FINISHED=$(date +%s)

echo "---- the stages of ./test.sh and what ctest counted"
grep -E '^== |tests passed|tests failed|^Total Test time' "$LOG" || true
echo "---- closing lines of ./test.sh"
tail -n "$CLOSING_LINES" "$LOG"
echo "----"
say "./test.sh exited with status $status after $(((FINISHED - TEST_STARTED) / 60)) min $(((FINISHED - TEST_STARTED) % 60)) s" \
    "($(((FINISHED - STARTED) / 60)) min $(((FINISHED - STARTED) % 60)) s in all)"
exit "$status"
