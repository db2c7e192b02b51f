#!/usr/bin/env bash
# The T5516 enabled with its user interface by twain-probe, on the build's access layer and
# settings library and a simulated t72, under an X server (xvfb-run): the settings dialog's Scan
# is pressed by a hook preloaded into the probe (settings_scan_hook, when given), and the scan
# runs with the settings library's progress dialog; the dialog is saved as a picture while the
# scan runs, and its stop button (pressed as a user would, through the X server) ends the scan:
# the next transfer answers Cancel, the source goes back to state 5 and then, disabled, to 4,
# and no memory handle is left.
#   showui_run.sh PROBE SOURCES_FOLDER USBSIM ARTIFACTS_FOLDER [SETTINGS_HOOK]
set -euo pipefail
probe=$1 sources=$2 usbsim=$3 artifacts=$4 hook=${5:-}
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display (run under xvfb-run -a)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-showui.XXXXXX")
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; exit 1; }
expect() { grep -qxF "$1" "$work/log" || fail "no line '$1'"; }
count() { grep -c "$1" "$work/log" || true; }

export LOCALAPPDATA=$work/local XDG_CONFIG_HOME=$work/config QARN_USBSIM_DIR=$work/usb
export QARN_REGISTRY=$work/no-registry.ini QARN_TWAIN_DS_PATH=$sources
export TMPDIR=$work XDG_RUNTIME_DIR=$work/run
unset QT_QPA_PLATFORM
# No session bus: Qt's D-Bus thread would otherwise fork to start one, and a child forked
# from the thread-checked probe can stall before its exec (the checker's locks go with it).
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
mkdir -p "$QARN_USBSIM_DIR" "$work/out" "$artifacts" && mkdir -m 700 "$XDG_RUNTIME_DIR"

sim_pid= probe_pid=
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  if [ -n "$sim_pid" ]; then exec 3>&-; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
exec 3> >(exec "$usbsim" --dir "$QARN_USBSIM_DIR" "t72:t72,sheets=200" >"$work/usbsim.log" 2>&1)
sim_pid=$!
for _ in $(seq 100); do ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 && break; sleep 0.05; done
ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 || fail "the simulator did not start"

# The hook changes no option: it only presses Scan.
QARN_SETTINGS_HOOK= LD_PRELOAD=$hook \
  "$probe" --source "Tervana RV41 Scanner" --show-ui --native -1 --timeout-ms 60000 --out "$work/out" \
  >"$work/log" 2>&1 &
probe_pid=$!

# The progress dialog, once the first image has arrived at the probe (a minute at most: the
# thread-checked build is slow).
window=
for _ in $(seq 1200); do
  if grep -q '^image 1: native' "$work/log"; then
    # The probe's visible window besides the settings dialog (its title follows the language
    # pack).
    window=
    for w in $(xdotool search --onlyvisible --pid "$probe_pid" 2>/dev/null || true); do
      [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Tervana Quillora EX TWAIN" ] && continue
      window=$w && break
    done
    [ -n "$window" ] && break
  fi
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$window" ] || fail "no progress dialog appeared during the scan"
import -window "$window" "$artifacts/showui_progress_scanning.png" ||
  fail "the dialog could not be saved as a picture"
identify "$artifacts/showui_progress_scanning.png" >/dev/null || fail "the picture is unreadable"

# Stop, as the user presses it: Escape is the stop button's key.
xdotool windowfocus --sync "$window" key Escape || fail "the stop key did not reach the dialog"
status=0
wait "$probe_pid" || status=$?
probe_pid=
[ "$status" = 1 ] || fail "the stopped scan ended with status $status, not 1"
expect "MSG_XFERREADY through the callback from another thread"
expect "twain-probe: DAT_IMAGENATIVEXFER answered Cancel, condition 0"
# Cancel left the source in state 5, where MSG_DISABLEDS is allowed; disabled, it is in state
# 4, where MSG_CLOSEDS is.
[ "$(count 'MSG_DISABLEDS answered')" = 0 ] || fail "MSG_DISABLEDS refused after the stop"
expect "closed: Tervana RV41 Scanner"
[ "$(count '^image [0-9]*: native')" -lt 400 ] || fail "the feeder did not stop"
expect "live handles: 0"
echo "showui_run: ok"
