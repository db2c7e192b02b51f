#!/usr/bin/env bash
# The five sources through our TWAIN manager as a TWAIN application sees them: twain-probe lists
# them with their identities and opens and closes one twice (against the fake access layer named
# by a registry stand-in); then the install script copies them into a folder of their own, where
# the manager finds them as regular files and an installed copy loads the build's own libraries.
#   sources_run.sh PROBE SOURCES_FOLDER FAKE_ACCESS_FOLDER HOST LIB_FOLDER
set -euo pipefail
probe=$1 sources=$2 fake=$3 host=$4 lib=$5
. "$(dirname "$0")/probe_manager.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/twainds-sources.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "---- output"; cat "$work/log" 2>/dev/null; exit 1; }
expect() { grep -qxF "$1" "$work/log" || fail "no line '$1'"; }

export LOCALAPPDATA=$work/local XDG_CONFIG_HOME=$work/config
printf '[Software\\TERVANAScan]\nDriverPath64=%s\n' "$fake" > "$work/registry.ini"
export QARN_REGISTRY=$work/registry.ini QARN_FAKE_ACCESS_RECORD=$work/record

QARN_TWAIN_DS_PATH=$sources "$probe" --source "Tervana RV41 Scanner" --open-close 2 \
  >"$work/log" 2>&1 || fail "the probe exited with status $?"
for row in "RV41|T5516" "RV32|T5513" "RV33|T5512" "RV34|T5510" "RV45|T5515"; do
  name=${row%|*} family=${row#*|}
  grep -qE "^source [0-9]+: Tervana $name Scanner \(TERVANA, $family Series, protocol 2\.4\)$" \
    "$work/log" || fail "Tervana $name Scanner is not listed with its identity"
done
[ "$(grep -c '^opened: Tervana RV41 Scanner' "$work/log")" = 2 ] || fail "not opened twice"
[ "$(grep -c '^closed: Tervana RV41 Scanner' "$work/log")" = 2 ] || fail "not closed twice"
expect_handles_freed
[ "$(grep -c '^open id=3f997200 show=0 rc=0$' "$work/record")" = 2 ] \
  || fail "the access layer did not open the T5516's scanner twice"
[ "$(grep -c '^uninitialize$' "$work/record")" = 2 ] || fail "the access layer was not unloaded"
# Another manager lists the folder built into it: the installed copies are ours to list.
if [ -n "${QARN_TEST_TWAIN_DSM:-}" ]; then echo "sources_run: ok"; exit 0; fi

# Installed copies: regular files the manager lists; a copy finds the build's access layer.
"$root/scripts/install-twain-sources.sh" "$(dirname "$lib")" "$work/installed/Tervana" \
  >"$work/log" 2>&1 || fail "the install script failed"
for p in T5516 T5513 T5512 T5510 T5515; do
  f=$work/installed/Tervana/QarnTwain$p.ds
  [ -f "$f" ] && [ ! -L "$f" ] || fail "$f is not an installed copy"
done
QARN_TWAIN_DS_PATH=$work/installed "$probe" --source "Tervana RV45 Scanner" --open-close 1 \
  >"$work/log" 2>&1 || fail "the installed source did not open"
expect "sources: 5"
# A registry stand-in that names no driver folder (not the system's): the copy's own lookup.
export QARN_REGISTRY=$work/no-registry.ini
printf '[twain-app]\nwait-ds-times=0\n' > "$work/debug.cfg"
mkdir -p "$LOCALAPPDATA/TervanaScan/config" && cp "$work/debug.cfg" "$LOCALAPPDATA/TervanaScan/config/"
"$host" "$work/installed/Tervana/QarnTwainT5516.ds" >"$work/log" 2>&1 || true
grep -qF "load_sane_util: $lib/libQarnSaneXY.so = " \
  "$LOCALAPPDATA/TervanaScan/log/twainds-host/twain.log" \
  || fail "the installed copy did not load the build's access layer"
echo "sources_run: ok"
