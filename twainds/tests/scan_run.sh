#!/usr/bin/env bash
# A whole scan through the T5516 source, our manager and the build's access layer from a
# simulated t72, as twain-probe (a TWAIN application) sees it: 3 duplex sheets by native, memory
# and file transfer (as BMP and as TIFF), each from a fresh simulator so that the sheets are the
# same ones, every image compared pixel by pixel with what the access layer itself scans
# (qarn-scan); then a jam at sheet 2 and a stop in the middle of the feed.
#   scan_run.sh PROBE SOURCES_FOLDER USBSIM QARN_SCAN
set -euo pipefail
probe=$1 sources=$2 usbsim=$3 qarn_scan=$4
. "$(dirname "$0")/probe_manager.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-scan.XXXXXX")
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; exit 1; }
expect() { grep -qxF "$1" "$work/log" || fail "no line '$1'"; }
count() { grep -c "$1" "$work/log" || true; }

export LOCALAPPDATA=$work/local XDG_CONFIG_HOME=$work/config QARN_USBSIM_DIR=$work/usb
export QARN_REGISTRY=$work/no-registry.ini QARN_TWAIN_DS_PATH=$sources
# A runtime folder of its own: the device lock files there are not shared with other tests
# that play a t72 at the same time.
export TMPDIR=$work XDG_RUNTIME_DIR=$work/run
mkdir -p "$QARN_USBSIM_DIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"

sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then exec 3>&-; wait "$sim_pid" 2>/dev/null || true; sim_pid=; fi
  rm -f "$QARN_USBSIM_DIR"/*.usb
}
trap 'stop_sim; rm -rf "$work"' EXIT
# A fresh simulated t72 with these settings; it runs until its standard input closes.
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
scan() {  # scan OUT_FOLDER PROBE_ARGS...
  local out=$1; shift
  mkdir -p "$out"
  "$probe" --source "Tervana RV41 Scanner" --timeout-ms 60000 --out "$out" "$@" >"$work/log" 2>&1
}
same_pixels() {
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ] || fail "$1 and $2 differ"
}

# The sheets as the access layer scans them.
start_sim sheets=3
mkdir -p "$work/reference"
"$qarn_scan" --duplex 1 --output "$work/reference" >"$work/log" 2>&1 || fail "qarn-scan failed"
mapfile -t reference < <(ls "$work/reference"/* | sort)
[ "${#reference[@]}" = 6 ] || fail "qarn-scan gave ${#reference[@]} pages, not 6"

# Native: 6 packed DIBs (the probe checks biSize 40 and the headers against the block).
start_sim sheets=3
scan "$work/native" --native -1 || fail "the native scan failed"
expect "session: native, 6 image(s) taken"
expect "MSG_CLOSEDSREQ through the callback from another thread"
expect_handles_freed
for i in 1 2 3 4 5 6; do same_pixels "$work/native/image-00$i.bmp" "${reference[$((i - 1))]}"; done

# Memory: strips that cover every row once (the probe checks YOffset and the row count).
start_sim sheets=3
scan "$work/memory" --memory -1 || fail "the memory scan failed"
expect "session: memory, 6 image(s) taken"
expect_handles_freed
for i in 1 2 3 4 5 6; do same_pixels "$work/memory/image-00$i.pnm" "${reference[$((i - 1))]}"; done

# File: the files the source writes, as BMP and as TIFF (the TIFF converted by the driver
# through the access layer), each read by the file tools; no work file is left beside them.
for format in bmp tiff; do
  ext=${format/tiff/tif}
  start_sim sheets=3
  scan "$work/file-$format" --file -1 --format "$format" || fail "the $format file scan failed"
  expect "session: file, 6 image(s) taken"
  expect_handles_freed
  for i in 1 2 3 4 5 6; do
    file=$work/file-$format/image-00$i.$ext
    if [ "$format" = tiff ]; then
      tiffinfo "$file" >"$work/tiffinfo" 2>&1 || fail "tiffinfo cannot read image $i"
      grep -q 'Image Width' "$work/tiffinfo" || fail "tiffinfo sees no image in $file"
    fi
    identify "$file" >/dev/null 2>&1 || fail "identify cannot read image $i"
    same_pixels "$file" "${reference[$((i - 1))]}"
  done
  [ -z "$(ls "$work/file-$format" | grep -v "\.$ext\$")" ] ||
    fail "work files were left: $(ls "$work/file-$format")"
done

# A jam at sheet 2: sheet 1's two sides, then a failed transfer with PaperJam (20); the
# source is back in state 5, where MSG_DISABLEDS is allowed.
start_sim sheets=3,jam=2
scan "$work/jam" --native -1 && fail "the jammed scan succeeded"
expect "session: native, 2 image(s) taken"
expect "twain-probe: DAT_IMAGENATIVEXFER answered Failure, condition 20"
[ "$(count 'MSG_DISABLEDS answered')" = 0 ] || fail "MSG_DISABLEDS refused after the jam"
expect_handles_freed

# A stop in the middle of the feed: the images already in the paper path are still taken, then
# the source cancels the next and is back in state 5; the run did what was asked.
start_sim sheets=20
scan "$work/stop" --native -1 --stop-after 2 || fail "the stopped scan failed"
expect "feeder stopped after 2 image(s)"
taken=$(count '^image [0-9]*: native')
[ "$taken" -ge 2 ] && [ "$taken" -lt 40 ] || fail "the feeder did not stop ($taken images)"
expect "session: native, $taken image(s) taken"
expect "images: $taken"
[ "$(ls "$work/stop" | grep -c '^image-')" = "$taken" ] || fail "not $taken image files"
[ "$(count 'answered')" = 0 ] || fail "a step was refused after the stop"
expect_handles_freed

# A full disk in the middle of image 2 (a 15 MB file system in a private mount namespace, so
# that nothing of it stays; an image is about 11.6 MB): the reason, exit status 1, everything
# closed, image 1 whole and nothing of image 2, by native and by memory transfer, and by file
# transfer, where the source writes the file and names the reason in the condition's words.
full_disk_scan() {  # full_disk_scan PROBE_ARGS...
  local dir=$work/full ns=(unshare -m)
  rm -rf "$dir" "$dir.listing" && mkdir -p "$dir"
  [ "$(id -u)" = 0 ] || ns+=(-r)
  "${ns[@]}" sh -c 'mount -t tmpfs -o size=15m qarn-full "$0" || exit 97
    "$@"; status=$?; ls -A "$0" >"$0.listing"; exit $status' "$dir" \
    "$probe" --source "Tervana RV41 Scanner" --timeout-ms 60000 --out "$dir" "$@" >"$work/log" 2>&1
}
for transfer in native:bmp memory:pnm file:bmp; do
  mech=${transfer%%:*} ext=${transfer##*:}
  start_sim sheets=3
  extra=(); [ "$mech" != file ] || extra=(--format bmp)
  status=0; full_disk_scan "--$mech" -1 "${extra[@]}" || status=$?
  if [ "$status" = 97 ] || grep -q '^unshare:' "$work/log"; then
    echo "SKIP: the full-disk scans need a private mount namespace"
    break
  fi
  [ "$status" = 1 ] || fail "the $mech scan on a full disk exited with $status, not 1"
  if [ "$mech" = file ]; then
    expect "twain-probe: image 2: DAT_IMAGEFILEXFER answered 1, condition 22 (cannot write $work/full/image-002.$ext: No space left on device)"
  else
    expect "twain-probe: cannot write $work/full/image-002.$ext: No space left on device"
  fi
  expect "images: 1"
  expect "closed: Tervana RV41 Scanner"
  expect "manager closed"
  expect_handles_freed
  [ "$(cat "$work/full.listing")" = "image-001.$ext" ] ||
    fail "the full disk held $(cat "$work/full.listing"), not image-001.$ext alone"
done

# A scanner that another program holds (qarn-scan, which has sheet 1 and waits for sheet 2,
# held in the feeder) cannot be opened: the probe says why; TWAIN gives no name of the holder.
start_sim sheets=2,hold=2
mkdir -p "$work/held"
"$qarn_scan" --output "$work/held" >"$work/held.log" 2>&1 &
holder=$!
for _ in $(seq 1200); do
  echo "send t72 status" >&3
  grep -q 'fed=1 ' "$work/usbsim.log" && break
  sleep 0.05
done
grep -q 'fed=1 ' "$work/usbsim.log" || fail "the holding scan never fed its first sheet"
scan "$work/held-probe" --open-close 1 && fail "the probe opened a scanner another program holds"
expect "twain-probe: the scanner is in use by another program (TWAIN does not say which)"
echo "send t72 release" >&3
wait "$holder" || fail "the holding scan failed: $(cat "$work/held.log")"
echo "scan_run: ok"
