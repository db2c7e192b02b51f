#!/usr/bin/env bash
# The capability audit of the T5516 through our TWAIN manager on the build's access layer and a
# simulated t72: every capability the source supports is asked MSG_QUERYSUPPORT, MSG_GET,
# MSG_GETCURRENT and MSG_GETDEFAULT in state 4, MSG_RESETALL follows, and while the source is
# enabled every MSG_SET is refused; the answers are compared with golden/T5516.audit and the
# probe must end without a crash and with no live memory handle.
#   audit_run.sh PROBE SOURCES_FOLDER USBSIM
set -euo pipefail
probe=$1 sources=$2 usbsim=$3
. "$(dirname "$0")/probe_manager.sh"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-audit.XXXXXX")
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; exit 1; }
expect() { grep -qxF "$1" "$work/log" || fail "no line '$1'"; }

# A runtime folder of its own: the simulated t72's ownership lock is not the other tests'.
export LOCALAPPDATA=$work/local XDG_CONFIG_HOME=$work/config QARN_USBSIM_DIR=$work/usb \
  TMPDIR=$work XDG_RUNTIME_DIR=$work/run QARN_REGISTRY=$work/no-registry.ini
mkdir -p "$QARN_USBSIM_DIR" "$LOCALAPPDATA/TervanaScan/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[twain-app]\nwait-ds-times=20\n' > "$LOCALAPPDATA/TervanaScan/config/debug.cfg"

exec 3> >("$usbsim" --dir "$QARN_USBSIM_DIR" --family t72 --sheets 1 >"$work/usbsim.log" 2>&1)
cleanup() { exec 3>&-; sleep 0.2; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 100); do
  ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 && break
  sleep 0.05
done

status=0
QARN_TWAIN_DS_PATH=$sources "$probe" --source "Tervana RV41 Scanner" --audit --out "$work" \
  >"$work/log" 2>&1 || status=$?
# A crash is a signal's status: above 128.
[ "$status" -lt 128 ] || fail "the probe died with status $status"
[ "$status" = 0 ] || fail "the probe exited with status $status"
expect "resetall: ok"
grep -qE '^set while enabled: [0-9]+ refused, 0 accepted$' "$work/log" \
  || fail "a capability took MSG_SET while the source was enabled"
expect_handles_freed

# Every id's answers as the golden file has them (QARN_UPDATE_GOLDEN=1 writes it instead; look
# at the diff before keeping it).
grep '^audit 0x' "$work/log" > "$work/T5516.audit"
[ -s "$work/T5516.audit" ] || fail "no capability was audited"
if [ "${QARN_UPDATE_GOLDEN:-0}" = 1 ]; then
  cp "$work/T5516.audit" "$here/golden/T5516.audit"
else
  diff -u "$here/golden/T5516.audit" "$work/T5516.audit" \
    || fail "the audit differs from golden/T5516.audit"
fi
echo "audit_run: ok"
