#!/usr/bin/env bash
# The T5516 enabled with its user interface by twain-probe on the build's access layer and
# settings library and a simulated t72, under an X server (xvfb-run): the settings dialog
# shows; a test hook preloaded into the probe (settings_scan_hook) sets 256-level grey and 150
# dpi in it, saves a picture of it and presses Scan, as a user would; the images that arrive are
# 8-bit grey at 150 dpi.
#   settings_scan_run.sh PROBE SOURCES_FOLDER USBSIM HOOK ARTIFACTS_FOLDER
set -euo pipefail
probe=$1 sources=$2 usbsim=$3 hook=$4 artifacts=$5
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display (run under xvfb-run -a)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-settings.XXXXXX")
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; exit 1; }
expect() { grep -qxF "$1" "$work/log" || fail "no line '$1'"; }

export LOCALAPPDATA=$work/local XDG_CONFIG_HOME=$work/config QARN_USBSIM_DIR=$work/usb
export QARN_REGISTRY=$work/no-registry.ini QARN_TWAIN_DS_PATH=$sources
export TMPDIR=$work XDG_RUNTIME_DIR=$work/run
unset QT_QPA_PLATFORM
# No session bus: Qt's D-Bus thread would otherwise fork to start one, and a child forked
# from the thread-checked probe can stall before its exec (the checker's locks go with it).
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
mkdir -p "$QARN_USBSIM_DIR" "$work/out" "$artifacts" && mkdir -m 700 "$XDG_RUNTIME_DIR"

sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then exec 3>&-; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
exec 3> >(exec "$usbsim" --dir "$QARN_USBSIM_DIR" "t72:t72,sheets=2" >"$work/usbsim.log" 2>&1)
sim_pid=$!
for _ in $(seq 100); do ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 && break; sleep 0.05; done
ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 || fail "the simulator did not start"

shot=$artifacts/settings_dialog.png
rm -f "$shot"
status=0
# The hook goes into the probe alone (env sets it after timeout has started): preloaded into
# timeout, a program built without the thread checker, the checker's runtime that a
# thread-checked hook pulls in dies there at the hook's first thread.
QARN_SETTINGS_HOOK="mode=256级灰度;resolution=150" QARN_SETTINGS_HOOK_SHOT=$shot \
  timeout 300 env LD_PRELOAD="$hook" "$probe" --source "Tervana RV41 Scanner" --show-ui \
  --native -1 --timeout-ms 60000 --out "$work/out" >"$work/log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the probe ended with status $status"
expect "settings-hook: Scan pressed"
identify "$shot" >/dev/null 2>&1 || fail "no readable picture of the settings dialog"

mapfile -t images < <(grep -E '^image [0-9]+: native' "$work/log" || true)
[ "${#images[@]}" -ge 2 ] || fail "${#images[@]} image(s) arrived, not at least 2"
for line in "${images[@]}"; do
  [[ $line =~ ,\ 8\ bits\ -\>\ (.*)$ ]] || fail "not an 8-bit image: $line"
  file=${BASH_REMATCH[1]}
  # identify gives the resolution of a BMP in pixels per centimetre: 150 dpi is 59.06.
  read -r kind res < <(identify -format '%[type] %x\n' "$file" | head -n 1)
  [ "$kind" = Grayscale ] || fail "$file is $kind, not grey"
  awk -v r="$res" 'BEGIN { exit !(r > 58.9 && r < 59.2) }' || fail "$file is at $res px/cm"
done
echo "settings_scan_run: ok"
