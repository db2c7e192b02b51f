#!/usr/bin/env bash
# The package installed on this machine: a normal user's scanimage lists the simulated scanner
# through SANE's own loader and configuration (only the simulator's folder set), and a TWAIN
# manager searching the standard folder finds the data sources, which open it and scan. The
# package is removed again whatever happens, and nothing of it is left.
#
# Needs the package the deb_contents test made, and root (it installs a package); runs only when
# asked (CI=true or QARN_SYSTEM_TESTS=1).
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ -n "${BUILD:-}" ] || fail "BUILD is not set"
deb=$BUILD/package/tervana-scan.deb
[ -f "$deb" ] || fail "$deb is missing (the package test makes it)"
if ! system_tests_asked; then
    echo "SKIP: installs the package on this machine; runs with CI=true or QARN_SYSTEM_TESTS=1"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' tervana-scan 2>/dev/null | grep -q "install ok installed"; then
    fail "tervana-scan is already installed here; this test does not touch it (dpkg -r tervana-scan)"
fi
while read -r line; do
    path=${line%% -> *}
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path exists already; this test does not replace it"
done < <(expected_list)

work=$(mktemp -d "${TMPDIR:-/tmp}/deb-system.XXXXXX")
chmod 0755 "$work"
# What the installed programs and libraries put in their temp folders goes when we end, and the
# programs run as root here keep their logs and settings in a home of their own, not root's.
export TMPDIR=$work HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset LOCALAPPDATA XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
sim_pid=
# The folder TWAIN managers search, there and empty before the package as on many machines: it
# stays when the package goes (this test makes it when the machine has none, and removes it).
twain_folder=$(dirname "$TWAINDIR")
made_twain_folder=
if [ ! -e "$twain_folder" ]; then
    mkdir -m 0755 "$twain_folder"
    made_twain_folder=1
fi
cleanup() {
    # Every step runs, whatever the one before gave: the package must not stay installed.
    set +e
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null
        wait "$sim_pid" 2>/dev/null
    fi
    dpkg -P tervana-scan >/dev/null 2>&1
    [ -n "$made_twain_folder" ] && rmdir "$twain_folder" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }

# A simulated t72 run by USER, its folder readable by USER only: it serves peers of its own user.
start_sim() {
    local user=$1 dir=$2
    mkdir -p "$dir"
    chown "$user" "$dir"
    chmod 0700 "$dir"
    runuser -u "$user" -- "$work/usbsim" --dir "$dir" --no-stdin --family t72 --sheets 1 \
        >"$dir.out" 2>&1 &
    sim_pid=$!
    for _ in $(seq 100); do
        grep -q '^ready' "$dir.out" 2>/dev/null && return 0
        sleep 0.1
    done
    cat "$dir.out"
    fail "the simulator did not start"
}
stop_sim() {
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
}
# The simulator needs nothing of the build but its program.
cp "$BUILD/bin/usbsim" "$work/usbsim"
chmod 0755 "$work/usbsim"

# A normal user, through SANE's installed loader.
user=nobody
start_sim "$user" "$work/sim-user"
listed=$(cd "$work" && timeout 120 runuser -u "$user" -- env -i PATH=/usr/bin:/bin \
    QARN_USBSIM_DIR="$work/sim-user" scanimage -L 2>&1) || true
stop_sim
grep -q "qarnsane" <<<"$listed" || fail "scanimage -L as $user does not list the scanner: $listed"

# The installed language library reads the packs of the data folder: the built-in language and
# every pack the package installs.
languages=$(runuser -u "$user" -- env -i python3 -c "
import ctypes
lib = ctypes.CDLL('$LIBDIR/libQarnYuYanBao.so')
lib.lang_get_supported_languages.restype = ctypes.POINTER(ctypes.c_void_p)
packs = lib.lang_get_supported_languages()
n = 0
while packs[n]:
    n += 1
print(n)") || fail "the installed language library did not load"
packs=$(( $(expected_list | grep -c '/lang/[^/]*\.pak$') + 1 ))
[ "$languages" = "$packs" ] ||
    fail "the installed language library lists $languages languages, not $packs"

# A TWAIN manager searching the standard folder; the source loads the installed access layer.
start_sim root "$work/sim-root"
mkdir -p "$work/images"
probe=$(timeout 300 env QARN_TWAIN_DS_PATH=/usr/local/lib/twain QARN_USBSIM_DIR="$work/sim-root" \
    "$BUILD/bin/twain-probe" --source "Tervana RV41 Scanner" --native -1 --out "$work/images" 2>&1) ||
    fail "twain-probe failed: $probe"
stop_sim
[ "$(find "$work/images" -name '*.bmp' | wc -l)" -ge 1 ] || fail "no image from the installed source: $probe"

dpkg -r tervana-scan >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
while read -r line; do
    path=${line%% -> *}
    case $path in "$REGISTRY" | "$SANECONF"/*) continue ;; esac # conffiles stay until purge
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "dpkg -r left $path"
done < <(expected_list)
[ -d "$twain_folder" ] || fail "dpkg -r took away $twain_folder, which was there before"
dpkg -P tervana-scan >/dev/null 2>&1 || true
[ ! -e "$REGISTRY" ] || fail "dpkg -P left $REGISTRY"
[ -d "$twain_folder" ] || fail "dpkg -P took away $twain_folder, which was there before"
[ ! -e /var/lib/tervana-scan ] || fail "dpkg -P left /var/lib/tervana-scan"
echo "installed, listed by scanimage as $user, scanned by TWAIN, removed"
