#!/usr/bin/env bash
# The capabilities of two products as a TWAIN application meets them through our manager:
# twain-probe lists every capability with its query-support mask and compares the map with the
# product's golden file (the T5516 on the build's access layer and a simulated t72; its sister
# T5513 on the fake access layer, whose scanner offers no options), reads every option
# capability and sets a Bool, an Int32 and a text list option, reading each back.
#   caps_run.sh PROBE SOURCES_FOLDER USBSIM FAKE_ACCESS_FOLDER
set -euo pipefail
probe=$1 sources=$2 usbsim=$3 fake=$4
. "$(dirname "$0")/probe_manager.sh"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-caps.XXXXXX")
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; exit 1; }
expect() { grep -qxF "$1" "$work/log" || fail "no line '$1'"; }
masks() { sed -n 's/^cap \(0x[0-9A-F]*\) mask \([0-9]*\):.*/\1 \2/p' "$1"; }
# QARN_UPDATE_GOLDEN=1 writes the maps into golden/ instead (look at the diff before keeping it).
compare_golden() {
  masks "$work/log" > "$work/$1.caps"
  if [ "${QARN_UPDATE_GOLDEN:-0}" = 1 ]; then cp "$work/$1.caps" "$here/golden/$1.caps"; return; fi
  diff -u "$here/golden/$1.caps" "$work/$1.caps" > "$work/$1.diff" \
    || { cat "$work/$1.diff"; fail "the $1 capability map differs from golden/$1.caps"; }
}

# A runtime folder of its own: the simulated t72's ownership lock is not the other tests'.
export LOCALAPPDATA=$work/local XDG_CONFIG_HOME=$work/config QARN_USBSIM_DIR=$work/usb \
  TMPDIR=$work XDG_RUNTIME_DIR=$work/run
mkdir -p "$QARN_USBSIM_DIR" "$LOCALAPPDATA/TervanaScan/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[twain-app]\nwait-ds-times=20\n' > "$LOCALAPPDATA/TervanaScan/config/debug.cfg"

# The sister on the fake access layer.
printf '[Software\\TERVANAScan]\nDriverPath64=%s\n' "$fake" > "$work/registry.ini"
QARN_REGISTRY=$work/registry.ini QARN_FAKE_ACCESS_RECORD=$work/record \
  QARN_TWAIN_DS_PATH=$sources "$probe" --source "Tervana RV32 Scanner" --list-caps \
  >"$work/log" 2>&1 || fail "the probe exited with status $?"
expect_handles_freed
compare_golden T5513

# The T5516 on the build's access layer and a simulated t72.
export QARN_REGISTRY=$work/no-registry.ini
exec 3> >("$usbsim" --dir "$QARN_USBSIM_DIR" --family t72 --sheets 1 >"$work/usbsim.log" 2>&1)
cleanup() { exec 3>&-; sleep 0.2; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 100); do
  ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 && break
  sleep 0.05
done
QARN_TWAIN_DS_PATH=$sources "$probe" --source "Tervana RV41 Scanner" --list-caps \
  --set-cap 8801=1 --set-cap 8818=300 --set-cap 8803=256级灰度 \
  >"$work/log" 2>&1 || fail "the probe exited with status $?"
expect_handles_freed
compare_golden T5516
# Every option capability was read.
grep -E '^cap 0x88[0-9A-F]{2} mask 31: ' "$work/log" | grep -E 'not answered|unreadable' \
  && fail "an option capability did not answer MSG_GET"
expect "set 0x8801 = 1: now one value BOOL 1"
expect "set 0x8818 = 300: now one value INT32 300"
expect "set 0x8803 = 256级灰度: now one value STR255 \"256级灰度\""
echo "caps_run: ok"
