#!/usr/bin/env bash
# Runs twain-probe through the manager against the two installed fake sources: 3 images by
# native transfer, then 2 by memory transfer, MSG_XFERREADY from a thread of the source; checks
# what it printed and the files it wrote (with ImageMagick's identify).
#   probe_run.sh PROBE SOURCES_FOLDER
set -euo pipefail
probe=$1
sources=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/twain-probe.XXXXXX")
trap 'rm -rf "$out"' EXIT

fail() { echo "FAIL: $*"; echo "---- probe output"; cat "$out/log"; exit 1; }

QARN_TWAIN_DS_PATH=$sources \
QARN_FAKE_DS_SCRIPT='images=5;sizes=64x48,33x17;xferready=thread;delay-ms=30' \
  "$probe" --source "Qarn Fake Scanner B" --native 3 --memory 2 --out "$out" >"$out/log" 2>&1 \
  || fail "the probe exited with status $?"

expect() { grep -qxF "$1" "$out/log" || fail "no line '$1'"; }
expect "sources: 2"
expect "source 1: Qarn Fake Scanner A (Qarn, Fake, protocol 2.4)"
expect "source 2: Qarn Fake Scanner B (Qarn, Fake, protocol 2.4)"
expect "callback registered"
[ "$(grep -cxF 'MSG_XFERREADY through the callback from another thread' "$out/log")" = 2 ] \
  || fail "MSG_XFERREADY did not come twice through the callback from another thread"
expect "session: native, 3 image(s) taken"
expect "session: memory, 2 image(s) taken"
expect "closed: Qarn Fake Scanner B"
expect "live handles: 0"
expect "images: 5"

# Sizes alternate 64x48 and 33x17; native images are BMP, memory images PNM.
check() {
  local file=$1 format=$2 size=$3
  [ -f "$out/$file" ] || fail "no file $file"
  local got
  got=$(identify -format '%m %wx%h' "$out/$file") || fail "identify cannot read $file"
  [ "$got" = "$format $size" ] || fail "$file is '$got', expected '$format $size'"
}
check image-001.bmp BMP 64x48
check image-002.bmp BMP 33x17
check image-003.bmp BMP 64x48
check image-004.pnm PPM 33x17
check image-005.pnm PPM 64x48
# The fake's pattern: red ramps across, green down, blue from the image number (index * 40).
[ "$(identify -format '%[pixel:p{63,47}]' "$out/image-001.bmp")" = "srgb(255,255,0)" ] \
  || fail "image-001.bmp corner pixel wrong"
[ "$(identify -format '%[pixel:p{0,0}]' "$out/image-005.pnm")" = "srgb(0,0,160)" ] \
  || fail "image-005.pnm corner pixel wrong"
echo "twain-probe run passed"
