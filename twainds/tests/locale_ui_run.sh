#!/usr/bin/env bash
# A TWAIN host of others on a machine where our application never wrote config.ini: the T5516
# enabled with its user interface by twain-probe on the build's access layer and settings
# library and a simulated t72, under an X server (xvfb-run), once per locale. The texts of the
# settings dialog (the library's own and the device's, from the driver's language pack) come in
# the locale's language: Vietnamese for vi_VN, English for de_DE and pt_BR, Traditional Chinese
# for zh_TW; a language chosen in config.ini wins over the locale. A hook preloaded into the probe
# (settings_scan_hook) writes the dialog's texts and presses Scan.
#   locale_ui_run.sh PROBE SOURCES_FOLDER USBSIM HOOK
set -euo pipefail
probe=$1 sources=$2 usbsim=$3 hook=$4
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display (run under xvfb-run -a)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-locale.XXXXXX")
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; exit 1; }

export QARN_USBSIM_DIR=$work/usb QARN_REGISTRY=$work/no-registry.ini QARN_TWAIN_DS_PATH=$sources
export TMPDIR=$work XDG_RUNTIME_DIR=$work/run
unset QT_QPA_PLATFORM LC_ALL LC_MESSAGES LANGUAGE
# No session bus: Qt's D-Bus thread would otherwise fork to start one.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
mkdir -p "$QARN_USBSIM_DIR" && mkdir -m 700 "$XDG_RUNTIME_DIR"

sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then exec 3>&-; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
exec 3> >(exec "$usbsim" --dir "$QARN_USBSIM_DIR" "t72:t72,sheets=100" >"$work/usbsim.log" 2>&1)
sim_pid=$!
for _ in $(seq 100); do ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 && break; sleep 0.05; done
ls "$QARN_USBSIM_DIR"/*.usb >/dev/null 2>&1 || fail "the simulator did not start"

# One host run: LANG, the config.ini language ("" for no config.ini), the Add new button's text
# and whether Chinese may show.
run() {
  local lang=$1 chosen=$2 add_new=$3 chinese=$4 home=$work/home-$1-${2:-none}
  mkdir -p "$home/out"
  if [ -n "$chosen" ]; then
    mkdir -p "$home/config/TervanaScan/Cfg"
    printf '[global]\nlanguage=%s\n' "$chosen" >"$home/config/TervanaScan/Cfg/config.ini"
  fi
  local status=0
  # The hook goes into the probe alone (env sets it after timeout has started).
  LANG=$lang LOCALAPPDATA=$home/local XDG_CONFIG_HOME=$home/config QARN_SETTINGS_HOOK= \
    QARN_SETTINGS_HOOK_TEXTS=$home/texts timeout 300 env LD_PRELOAD="$hook" "$probe" \
    --source "Tervana RV41 Scanner" --show-ui --native 1 --timeout-ms 60000 --out "$home/out" \
    >"$work/log" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "$lang: the probe ended with status $status"
  [ -s "$home/texts" ] || fail "$lang: the hook wrote no texts"
  grep -qxF "scheme_add	$add_new" "$home/texts" ||
    fail "$lang ${chosen:-without config.ini}: no Add new button '$add_new' ($(grep '^scheme_add' "$home/texts"))"
  local cjk
  cjk=$(grep -cP '[\x{3000}-\x{303F}\x{4E00}-\x{9FFF}\x{FF00}-\x{FFEF}]' "$home/texts" || true)
  if [ "$chinese" = no ] && [ "$cjk" != 0 ]; then
    fail "$lang ${chosen:-without config.ini}: $cjk texts in Chinese: $(grep -P '[\x{4E00}-\x{9FFF}]' "$home/texts" | head -n 5 | tr '\n' '|')"
  fi
  if [ "$chinese" = yes ] && [ "$cjk" = 0 ]; then
    fail "$lang ${chosen:-without config.ini}: no text in Chinese"
  fi
  echo "locale_ui_run: $lang ${chosen:-without config.ini}: $(wc -l <"$home/texts") texts, $cjk in Chinese"
}

run vi_VN.UTF-8 "" "Thêm mới" no
run de_DE.UTF-8 "" "Add new" no
run pt_BR.UTF-8 "" "Add new" no
run zh_TW.UTF-8 "" "新增" yes
run de_DE.UTF-8 chinese "新增" yes
echo "locale_ui_run: ok"
