#!/usr/bin/env bash
# Runs the tests as they meet a machine in use: a system TWAIN manager (the reference Linux
# manager, built into /usr/local/lib/libtwaindsm.so) with this build's five sources installed in
# /usr/local/lib/twain/Tervana, and a simulated t72 that another process of this user holds open
# (its device lock in this user's runtime folder). The suite passes the same there as anywhere.
#
#   scripts/test-busy-machine.sh [BUILD_DIR] [ctest arguments...]
#   scripts/test-busy-machine.sh --check [BUILD_DIR]
#
# Nothing lands on the machine: the run happens in a private mount namespace (unshare -m, which
# needs root and, in a container, CAP_SYS_ADMIN) where /usr/local/lib is a copy of its own, gone
# with the namespace. The reference manager's sources come from the peers folder:
# $QARN_TWAIN_PEERS, else the build's QARN_TWAIN_PEERS setting, else ../shared/peers beside the
# tree (with its build-twain-dsm.sh). When one of these is missing here it says why and exits
# with 77 (--check says only that, 0 when the run can go ahead).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check_only=
if [ "${1:-}" = --check ]; then
    check_only=1
    shift
fi
build=${1:-$root/build}
shift || true
build=$(cd "$build" && pwd)
peers=${QARN_TWAIN_PEERS:-}
if [ -z "$peers" ] && [ -f "$build/CMakeCache.txt" ]; then
    peers=$(sed -n 's/^QARN_TWAIN_PEERS:[A-Z]*=//p' "$build/CMakeCache.txt")
fi
peers=${peers:-$root/../shared/peers}

fail() {
    echo "test-busy-machine: $*" >&2
    exit 1
}
# What this machine lacks for the run: exit status 77, as test runners take a skip.
cannot() {
    echo "test-busy-machine: cannot run here: $*" >&2
    exit 77
}

if [ -z "${QARN_BUSY_MACHINE_INSIDE:-}" ]; then
    [ "$(id -u)" -eq 0 ] || cannot "a private mount namespace needs root (unshare -m)"
    [ -f "$peers/build-twain-dsm.sh" ] ||
        cannot "no reference TWAIN manager: $peers/build-twain-dsm.sh is missing (set QARN_TWAIN_PEERS to the peers folder)"
    unshare_error=$(unshare -m --propagation private true 2>&1) ||
        cannot "no private mount namespace (unshare -m: ${unshare_error:-refused})"
    [ -z "$check_only" ] || exit 0
    [ -x "$build/bin/usbsim" ] && [ -x "$build/bin/tests/fwtool_hold_device" ] ||
        fail "$build has no usbsim or fwtool_hold_device: build first"
    exec unshare -m --propagation private env QARN_BUSY_MACHINE_INSIDE=1 QARN_TWAIN_PEERS="$peers" \
        "$0" "$build" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qarn-busy.XXXXXX")
sim_pid=
holder_pid=
# The holder's lock file stays in this user's runtime folder (without one, the temp folder's
# qarn-<uid>, as the driver has it) after its lock is gone: what the holder adds there goes with
# the run.
runtime=${XDG_RUNTIME_DIR:-}
[ -n "$runtime" ] && [ -d "$runtime" ] || runtime=${TMPDIR:-/tmp}/qarn-$(id -u)
runtime_made=
[ -d "$runtime" ] || runtime_made=1
locks_before=$(cd "$runtime" 2>/dev/null && ls -d scanner_*.lock 2>/dev/null || true)
cleanup() {
    set +e
    [ -n "$holder_pid" ] && { exec 4>&-; wait "$holder_pid" 2>/dev/null; }
    for lock in "$runtime"/scanner_*.lock; do
        [ -e "$lock" ] || continue
        grep -qxF "${lock##*/}" <<<"$locks_before" || rm -f "$lock"
    done
    [ -n "$runtime_made" ] && rmdir "$runtime" 2>/dev/null
    [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
    umount /usr/local/lib 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# /usr/local/lib as the machine has it, writable in this namespace only.
mkdir -p "$work/usr-local-lib"
cp -a /usr/local/lib/. "$work/usr-local-lib/"
mount --bind "$work/usr-local-lib" /usr/local/lib
bash "$peers/build-twain-dsm.sh" /usr/local/lib >"$work/dsm.log" 2>&1 || { cat "$work/dsm.log"; fail "building the reference manager failed"; }
"$root/scripts/install-twain-sources.sh" "$build" /usr/local/lib/twain/Tervana >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "installing the sources failed"; }

# A simulated t72 (the default serial, as the tests' own simulators have) held open through the
# access layer by another process, with this user's runtime folder as the caller has it; its
# logs and settings go to a home of its own.
mkdir -m 700 "$work/usb"
own_home=(env "LOCALAPPDATA=$work/home/local" "XDG_DATA_HOME=$work/home/data"
    "XDG_CONFIG_HOME=$work/home/config")
"${own_home[@]}" "$build/bin/usbsim" --dir "$work/usb" --no-stdin --family t72 --sheets 1 >"$work/usbsim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^ready' "$work/usbsim.log" 2>/dev/null && break
    sleep 0.1
done
grep -q '^ready' "$work/usbsim.log" || { cat "$work/usbsim.log"; fail "the simulator did not start"; }
mkfifo "$work/hold-input"
"${own_home[@]}" QARN_USBSIM_DIR="$work/usb" "$build/bin/tests/fwtool_hold_device" <"$work/hold-input" >"$work/held" 2>&1 &
holder_pid=$!
exec 4>"$work/hold-input"
for _ in $(seq 300); do
    grep -q '^held' "$work/held" 2>/dev/null && break
    sleep 0.1
done
grep -q '^held' "$work/held" || { cat "$work/held"; fail "the t72 could not be held open"; }

echo "system manager: /usr/local/lib/libtwaindsm.so; sources: $(ls /usr/local/lib/twain/Tervana | tr '\n' ' ')"
echo "t72 held open by pid $holder_pid"
ctest --test-dir "$build" "$@"
