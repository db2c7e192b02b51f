#!/usr/bin/env bash
# The system's main job: installs what is missing, builds, starts the USB simulator with a
# simulated t72 scanner holding a few sheets, scans them through the access layer into image
# files and prints where they are.
#   scripts/run.sh [OUTPUT_FOLDER] [SHEETS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/scans}
sheets=${2:-3}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" >/dev/null

work=$(mktemp -d)
export QARN_USBSIM_DIR=$work/usb
export LOCALAPPDATA=${LOCALAPPDATA:-$work/local}
mkdir -p "$QARN_USBSIM_DIR" "$out"

# The simulator runs until its standard input closes: keep a pipe open to it, closed on exit.
exec 3> >("$root/build/bin/usbsim" --dir "$QARN_USBSIM_DIR" --family t72 --sheets "$sheets" \
           >"$work/usbsim.log" 2>&1)
cleanup() { exec 3>&-; sleep 0.2; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 100); do
  ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 && break
  sleep 0.05
done

"$root/build/bin/qarn-scan" --duplex 1 --output "$out"
echo "Scanned pages are in $out:"
ls -1 "$out" | sed 's/^/  /'
