#!/usr/bin/env bash
# udev reads the scanners' rule without a complaint: the rule goes for the moment into udev's
# runtime rules folder, `udevadm test` parses every rule file, and none of its lines about the
# rule may be an error. (This udev has no `udevadm verify`.) It changes the machine: it runs only
# when asked (CI=true or QARN_SYSTEM_TESTS=1).
#
#   udev_parse.sh RULE
set -euo pipefail
rule=$1
[ -f "$rule" ] || { echo "FAIL: $rule is missing"; exit 1; }
if ! command -v udevadm >/dev/null; then
    echo "FAIL: udevadm is missing: install udev (scripts/packages.txt)"
    exit 1
fi
source "$(dirname "$0")/common.sh"
if ! system_tests_asked; then
    echo "SKIP: writes into udev's runtime rules folder; runs with CI=true or QARN_SYSTEM_TESTS=1"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: writing into udev's runtime rules folder needs root"
    exit 0
fi
made=()
for d in /run/udev /run/udev/rules.d; do
    [ -d "$d" ] || { mkdir "$d"; made=("$d" "${made[@]}"); }
done
name=/run/udev/rules.d/$(basename "$rule" .rules)-check-$$.rules
# udevadm test also writes its device records under /run/udev: a folder made here goes whole.
cleanup() {
    rm -f "$name"
    for d in "${made[@]}"; do rm -rf "$d"; done
}
trap cleanup EXIT
cp "$rule" "$name"
check() {
    local out
    out=$(udevadm test --action=add /sys/class/mem/null 2>&1) || true
    grep -q "Reading rules file: $name" <<<"$out" || { echo "udev did not read $name:"; echo "$out" | head -40; return 1; }
    local complaints
    complaints=$(grep -F "$name:" <<<"$out" || true)
    [ -z "$complaints" ] || { echo "udev complains about the rule:"; echo "$complaints"; return 1; }
}
check || { echo "FAIL"; exit 1; }
echo "udev reads $(basename "$rule") cleanly"
