#!/usr/bin/env bash
# Runs twain-probe through the manager against the two installed fake sources: 3 images by
# native transfer, then 2 by memory transfer, MSG_XFERREADY from a thread of the source; checks
# what it printed and the files it wrote (with ImageMagick's identify).
#   probe_run.sh PROBE SOURCES_FOLDER
set -euo pipefail
probe=$1
# The two fakes' folders only: the folder holds the data source's builds too.
sources="$2/QarnFakeScannerA:$2/QarnFakeScannerB"
out=$(mktemp -d "${TMPDIR:-/tmp}/twain-probe.XXXXXX")
trap 'rm -rf "$out"' EXIT

fail() { echo "FAIL: $*"; echo "---- probe output"; cat "$out/log"; exit 1; }
touch "$out/log"

"$probe" --help | grep -q '^Usage: twain-probe' || fail "--help shows no usage"
status=0; "$probe" --native 0 >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "a bad count exits with $status, not 2"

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
  case "$got" in
    $format*" $size") ;;
    *) fail "$file is '$got', expected '$format $size'" ;;
  esac
}
# The colour of one pixel as "r,g,b" in 0..255.
pixel() {
  identify -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" "$out/$1"
}
check image-001.bmp BMP 64x48
check image-002.bmp BMP 33x17
check image-003.bmp BMP 64x48
check image-004.pnm PPM 33x17
check image-005.pnm PPM 64x48
# The fake's pattern: red ramps across, green down, blue from the image number (index * 40).
[ "$(pixel image-001.bmp 63 47)" = "255,255,0" ] || fail "image-001.bmp corner pixel wrong"
[ "$(pixel image-002.bmp 0 16)" = "0,255,40" ] || fail "image-002.bmp corner pixel wrong"
[ "$(pixel image-005.pnm 0 0)" = "0,0,160" ] || fail "image-005.pnm corner pixel wrong"
[ "$(pixel image-004.pnm 32 0)" = "255,0,120" ] || fail "image-004.pnm corner pixel wrong"

# Without a callback, MSG_XFERREADY sent on the application's own thread waits in the manager
# for MSG_PROCESSEVENT; grey images by memory transfer become PGM files.
rm -f "$out"/image-*
QARN_TWAIN_DS_PATH=$sources QARN_FAKE_DS_SCRIPT='images=2;sizes=21x9;xferready=same' \
  "$probe" --no-callback --pixeltype gray --memory -1 --out "$out" >"$out/log" 2>&1 \
  || fail "the probe without a callback exited with status $?"
expect "opened: Qarn Fake Scanner A, source Id 2"
expect "MSG_XFERREADY through MSG_PROCESSEVENT"
expect "session: memory, 2 image(s) taken"
expect "live handles: 0"
check image-001.pnm PGM 21x9
check image-002.pnm PGM 21x9
[ "$(pixel image-002.pnm 20 8)" = "183,183,183" ] || fail "image-002.pnm corner pixel wrong"
# An image that cannot be written (a folder in its file's place) ends the run with status 1;
# the count is of the files written.
rm -f "$out"/image-*
mkdir "$out/image-002.bmp"
status=0
QARN_TWAIN_DS_PATH=$sources QARN_FAKE_DS_SCRIPT='images=3;sizes=21x9' \
  "$probe" --native 3 --out "$out" >"$out/log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "the probe that could not write image 2 exited with status $status, not 1"
grep -q "^twain-probe: cannot write $out/image-002.bmp" "$out/log" || fail "no reason for image 2"
expect "session: native, 1 image(s) taken"
expect "images: 1"
expect "live handles: 0"
[ "$(ls "$out" | grep -c '^image-')" = 2 ] && [ -f "$out/image-001.bmp" ] ||
  fail "the folder holds $(ls "$out"), not image-001.bmp and the folder image-002.bmp alone"
rmdir "$out/image-002.bmp"
echo "twain-probe runs passed"
