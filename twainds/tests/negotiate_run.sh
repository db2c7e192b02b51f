#!/usr/bin/env bash
# A negotiation as a TWAIN application makes it, through our manager, the T5516 source and the
# build's access layer on a simulated t72: twain-probe sets the pixel type, the resolution, duplex,
# the paper size and a transfer count of 3, and the scan that follows gives 3 images of that
# type, resolution and size: first by native transfer (BMP files, read by identify), then by
# file transfer as TIFF (type and size checked by tiffinfo). KEEP=1 keeps the work folder.
#   negotiate_run.sh PROBE SOURCES_FOLDER USBSIM
set -euo pipefail
probe=$1 sources=$2 usbsim=$3
. "$(dirname "$0")/probe_manager.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-negotiate.XXXXXX")
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; exit 1; }
expect() { grep -qxF "$1" "$work/log" || fail "no line '$1'"; }

export LOCALAPPDATA=$work/local XDG_CONFIG_HOME=$work/config QARN_USBSIM_DIR=$work/usb
export QARN_REGISTRY=$work/no-registry.ini QARN_TWAIN_DS_PATH=$sources
# A runtime folder of its own: the device lock files there are not shared with other tests.
export TMPDIR=$work XDG_RUNTIME_DIR=$work/run
mkdir -p "$QARN_USBSIM_DIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"

sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then exec 3>&-; wait "$sim_pid" 2>/dev/null || true; sim_pid=; fi
  rm -f "$QARN_USBSIM_DIR"/*.usb
}
trap 'stop_sim; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
# A fresh simulated t72 with more sheets than the count asks for.
start_sim() {
  stop_sim
  exec 3> >(exec "$usbsim" --dir "$QARN_USBSIM_DIR" "t72:t72,sheets=6,paper=A5" \
    >"$work/usbsim.log" 2>&1)
  sim_pid=$!
  for _ in $(seq 600); do  # 30 s: the bound only guards a hang, a loaded machine is slow
    ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 && return
    sleep 0.05
  done
  fail "the simulator did not start"
}

# Grey, 150 dots per inch, one side, A5 (TWSS_A5 = 5); the session sets the count.
negotiate=(--set-cap 0101=1 --set-cap 1118=150 --set-cap 1013=0 --set-cap 1122=5)
check_negotiated() {
  expect "set 0x0101 = 1: now one value UINT16 1"
  expect "set 0x1118 = 150: now one value FIX32 150"
  expect "set 0x1013 = 0: now one value BOOL 0"
  expect "set 0x1122 = 5: now one value UINT16 5"
  expect_handles_freed
}
# A5 at 150 dpi: 148 x 210 mm, 874 x 1240 pixels; a pixel or two either way for the rounding of
# the scan's geometry.
check_size() {  # FILE WIDTH HEIGHT
  local w=$2 h=$3
  [ "$w" -ge 872 ] && [ "$w" -le 876 ] && [ "$h" -ge 1238 ] && [ "$h" -le 1242 ] \
    || fail "$1 is $w x $h pixels, not A5 at 150 dpi"
}

start_sim
mkdir -p "$work/native"
"$probe" --source "Tervana RV41 Scanner" --timeout-ms 60000 --out "$work/native" "${negotiate[@]}" \
  --native 3 \
  >"$work/log" 2>&1 || fail "the native scan failed"
check_negotiated
expect "session: native, 3 image(s) taken"
mapfile -t images < <(ls "$work/native"/* | sort)
[ "${#images[@]}" = 3 ] || fail "${#images[@]} native images, not 3"
for f in "${images[@]}"; do
  read -r w h depth type dpi < <(identify -units PixelsPerInch -format '%w %h %z %[type] %x\n' \
    "$f" 2>/dev/null | head -n 1)
  [ "$depth" = 8 ] && case "$type" in Grayscale*) true ;; *) false ;; esac \
    || fail "$f is $type of depth $depth, not 8-bit grey"
  # The BMP keeps pixels per metre: 150 dpi comes back as 150.01.
  [ "${dpi%%.*}" = 150 ] || fail "$f is at $dpi dpi, not 150"
  check_size "$f" "$w" "$h"
done

start_sim
mkdir -p "$work/file"
"$probe" --source "Tervana RV41 Scanner" --timeout-ms 60000 --out "$work/file" "${negotiate[@]}" \
  --file 3 \
  --format tiff >"$work/log" 2>&1 || fail "the TIFF file scan failed"
check_negotiated
expect "session: file, 3 image(s) taken"
mapfile -t images < <(ls "$work/file"/*.tif* | sort)
[ "${#images[@]}" = 3 ] || fail "${#images[@]} TIFF files, not 3"
for f in "${images[@]}"; do
  info=$(tiffinfo "$f" 2>&1) || fail "tiffinfo refused $f"
  grep -q "Bits/Sample: 8" <<<"$info" && grep -q "Samples/Pixel: 1" <<<"$info" \
    && grep -q "min-is-black" <<<"$info" || fail "$f is not 8-bit grey: $info"
  w=$(sed -n 's/.*Image Width: \([0-9]*\).*/\1/p' <<<"$info")
  h=$(sed -n 's/.*Image Length: \([0-9]*\).*/\1/p' <<<"$info")
  check_size "$f" "$w" "$h"
done
echo "negotiate_run: ok"
