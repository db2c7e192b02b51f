#!/usr/bin/env bash
# The system's main job: installs what is missing, builds, starts the USB simulator with a
# simulated t72 scanner holding a few sheets, scans them through the access layer into image
# files and prints where they are.
#   scripts/run.sh [OUTPUT_FOLDER] [SHEETS]
#   scripts/run.sh --gui [SHEETS]   the scanning application on the simulated scanner instead
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
gui=0
if [ "${1:-}" = "--gui" ]; then
  gui=1
  shift
  set -- "$root/scans" "${1:-3}"
fi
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

if [ "$gui" = 1 ]; then
  # The build's TWAIN manager and sources, found without installing anything.
  printf '[TWAIN]\nManagerLibrary=%s\n' "$root/build/lib/libQarnTwainDsm.so" >"$work/registry.ini"
  chmod 600 "$work/registry.ini"
  # A settings folder of the run's own: a first start, which opens the attached t72's source.
  export XDG_CONFIG_HOME=$work/config
  QARN_REGISTRY=$work/registry.ini QARN_TWAIN_DS_PATH=$root/build/lib/twain \
    "$root/build/bin/TervanaScan" -language=english
  exit 0
fi

# qarn-scan prints each page it wrote once the file is whole: those are this scan's pages, also
# when the folder holds an earlier scan's, and also when the scan failed after some of them.
status=0
pages=$("$root/build/bin/qarn-scan" --duplex 1 --output "$out") || status=$?
count=$(printf '%s' "$pages" | grep -c . || true)
echo "This scan wrote $count page(s) into $out:"
[ -z "$pages" ] || printf '%s\n' "$pages" | sed 's|^.*/|  |'
exit "$status"
