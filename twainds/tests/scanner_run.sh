#!/usr/bin/env bash
# The T5516 source through our TWAIN manager on the build's own access layer and a simulated
# t72: twain-probe lists the five sources, opens the T5516 (which loads the access layer and
# opens the scanner), closes it and opens it again; without a scanner the open fails as NoDs.
#   scanner_run.sh PROBE SOURCES_FOLDER USBSIM
set -euo pipefail
probe=$1 sources=$2 usbsim=$3
. "$(dirname "$0")/probe_manager.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-scanner.XXXXXX")
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; echo "---- source log"; \
         cat "$work"/local/TervanaScan/log/twain-probe/twain.log 2>/dev/null; exit 1; }
expect() { grep -qxF "$1" "$work/log" || fail "no line '$1'"; }

export LOCALAPPDATA=$work/local XDG_CONFIG_HOME=$work/config QARN_USBSIM_DIR=$work/usb
# No registry stand-in and no local.txt: the build's own access layer.
export QARN_REGISTRY=$work/no-registry.ini
# A runtime folder of its own: a device lock another program of the user holds is not ours.
export TMPDIR=$work XDG_RUNTIME_DIR=$work/run
mkdir -p "$QARN_USBSIM_DIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$LOCALAPPDATA/TervanaScan/config"
printf '[twain-app]\nwait-ds-times=20\n' > "$LOCALAPPDATA/TervanaScan/config/debug.cfg"

# Without a scanner: NoDs after the attempts.
QARN_TWAIN_DS_PATH=$sources "$probe" --source "Tervana RV41 Scanner" --open-close 1 \
  >"$work/log" 2>&1 && fail "the source opened without a scanner"
grep -qF "MSG_OPENDS answered Failure, condition 3" "$work/log" || fail "no NoDs without a scanner"

# The simulator runs until its standard input closes: keep a pipe open to it.
exec 3> >("$usbsim" --dir "$QARN_USBSIM_DIR" --family t72 --sheets 1 >"$work/usbsim.log" 2>&1)
cleanup() { exec 3>&-; sleep 0.2; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 100); do
  ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 && break
  sleep 0.05
done

rm -f "$LOCALAPPDATA/TervanaScan/log/twain-probe/twain.log"
QARN_TWAIN_DS_PATH=$sources "$probe" --source "Tervana RV41 Scanner" --open-close 2 \
  >"$work/log" 2>&1 || fail "the probe exited with status $?"
for row in "RV41|T5516" "RV32|T5513" "RV33|T5512" "RV34|T5510" "RV45|T5515"; do
  name=${row%|*} family=${row#*|}
  grep -qE "^source [0-9]+: Tervana $name Scanner \(TERVANA, $family Series, protocol 2\.4\)$" \
    "$work/log" || fail "Tervana $name Scanner is not listed with its identity"
done
[ "$(grep -c '^opened: Tervana RV41 Scanner' "$work/log")" = 2 ] || fail "not opened twice"
[ "$(grep -c '^closed: Tervana RV41 Scanner' "$work/log")" = 2 ] || fail "not closed twice"
expect_handles_freed
# The log service ends its lines with CR LF.
tr -d '\r' < "$work/local/TervanaScan/log/twain-probe/twain.log" > "$work/source.log"
log=$work/source.log
[ "$(grep -c "load_sane_util: .*/libQarnSaneXY.so = 0$" "$log")" = 2 ] \
  || fail "the build's access layer was not loaded and initialised twice"
[ "$(grep -c 'identityCloseDs' "$log")" = 2 ] || fail "the source was not closed twice"
grep -q "OpenDS(7200) error" "$log" && fail "the scanner did not open"
echo "scanner_run: ok"
