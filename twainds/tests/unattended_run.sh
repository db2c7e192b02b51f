#!/usr/bin/env bash
# No triplet waits for a person: with a Qt platform present (offscreen) and nobody to click, the
# T5516 on the build's access layer and settings library answers every fault of a simulated t72
# at once with its condition, through twain-probe enabling without the user interface. A hang
# ends at the bound and fails the case.
#   unattended_run.sh PROBE SOURCES_FOLDER USBSIM
set -euo pipefail
probe=$1 sources=$2 usbsim=$3
. "$(dirname "$0")/probe_manager.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-unattended.XXXXXX")
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; exit 1; }
expect() { grep -qxF "$1" "$work/log" || fail "$case: no line '$1'"; }
expect_part() { grep -qF "$1" "$work/log" || fail "$case: nothing like '$1'"; }

export LOCALAPPDATA=$work/local XDG_CONFIG_HOME=$work/config QARN_USBSIM_DIR=$work/usb
export QARN_REGISTRY=$work/no-registry.ini QARN_TWAIN_DS_PATH=$sources
export TMPDIR=$work XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -p "$QARN_USBSIM_DIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"

sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then exec 3>&-; wait "$sim_pid" 2>/dev/null || true; sim_pid=; fi
  rm -f "$QARN_USBSIM_DIR"/*.usb
}
trap 'stop_sim; rm -rf "$work"' EXIT
start_sim() {
  stop_sim
  exec 3> >(exec "$usbsim" --dir "$QARN_USBSIM_DIR" "t72:t72,$1" >"$work/usbsim.log" 2>&1)
  sim_pid=$!
  for _ in $(seq 100); do
    ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 && return
    sleep 0.05
  done
  fail "the simulator did not start"
}
# run CASE PROBE_ARGS...: the probe must end by itself, not by a signal (a failure status is
# expected).
run() {
  case=$1; shift
  local rc=0
  timeout 60 "$probe" --source "Tervana RV41 Scanner" --out "$work/out" "$@" >"$work/log" 2>&1 \
    || rc=$?
  [ "$rc" != 124 ] || fail "$case: the probe still waited after 60 s"
  [ "$rc" -le 128 ] || fail "$case: the probe ended by signal $((rc - 128))"
  [ "$rc" -le 124 ] || fail "$case: the probe could not run (status $rc)"
}
mkdir -p "$work/out"

# An empty feeder: the enable answers Failure, with the indicators on (the default) and off; the
# probe names the condition (an operation error) and its Data (NoMedia, 29).
start_sim sheets=0
run "empty feeder" --native -1
expect_part "MSG_ENABLEDS answered Failure, condition 5, data 29"
run "empty feeder, no indicators" --set-cap 100b=0 --native -1
expect_part "MSG_ENABLEDS answered Failure, condition 5, data 29"

# A jam at sheet 2: sheet 1's two sides, then the transfer that reports PaperJam.
start_sim sheets=3,jam=2
run "jam" --native -1
expect "session: native, 2 image(s) taken"
expect "twain-probe: DAT_IMAGENATIVEXFER answered Failure, condition 20"

# The cover open at sheet 1, and the scanner unplugged at sheet 2: the scan ends with a failure.
start_sim sheets=3,cover-open=1
run "cover open" --native -1
expect_part "answered Failure, condition"
start_sim sheets=3,unplug=2
run "unplugged" --native -1
expect_part "answered Failure, condition"

# No scanner at all: the open answers NoDS.
stop_sim
run "absent device" --open-close 1
expect_part "MSG_OPENDS answered Failure, condition 3"

# The pending images reset after the first side of the only sheet, then a new enable on the
# empty feeder.
start_sim sheets=1
run "reset, then enable" --native -1 --reset-after 1 --memory -1
expect "pending images reset after 1 image(s)"
expect_part "MSG_ENABLEDS answered Failure, condition"
echo "unattended_run: ok"
