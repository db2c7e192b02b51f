#!/usr/bin/env bash
# lintian finds no error and no warning in the Debian package but those the package overrides,
# each with its reason: the TWAIN data sources in /usr/local/lib/twain, where TWAIN managers
# search.
#
# Needs the package the deb_contents test made.
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ -n "${BUILD:-}" ] || fail "BUILD is not set"
deb=$BUILD/package/tervana-scan.deb
[ -f "$deb" ] || fail "$deb is missing (the package test makes it)"
command -v lintian >/dev/null || fail "lintian is needed (scripts/packages.txt)"

# Tags as "E: package: tag [context]", overridden ones as "O: ..."; no profile of the machine's.
# lintian leaves folders in its temp folder: it gets one of ours, removed when we end.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lintian.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
report=$(TMPDIR=$scratch lintian --no-cfg --show-overrides "$deb" 2>/dev/null) || true
errors=$(grep -E '^(E|W): ' <<<"$report" || true)
[ -z "$errors" ] || fail "lintian errors and warnings:"$'\n'"$errors"

# Every override in the package's file says why, in the comment above it.
overrides=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/lintian/overrides/tervana-scan)
awk '/^#/ { reason = 1; next } /^[[:space:]]*$/ { reason = 0; next }
     { if (!reason) { print "no reason given for: " $0; bad = 1 } }
     END { exit bad }' <<<"$overrides" || fail "an override without its reason"

overridden=$(sed -n 's/^O: [^:]*: \([^ ]*\) \[\(.*\)\]$/\1 \2/p' <<<"$report")
grep -q "^file-in-usr-local ${TWAINDIR#/}/" <<<"$overridden" ||
    fail "the TWAIN folder's override was not applied:"$'\n'"$report"
while read -r tag context; do
    [ -n "$tag" ] || continue
    case $tag in
    file-in-usr-local | file-in-unusual-dir) [[ $context == "${TWAINDIR#/}"/* ]] ||
        fail "$tag overridden outside the TWAIN folder: $context" ;;
    dir-in-usr-local) [[ "${TWAINDIR%/}/" == "/$context"* ]] ||
        fail "a folder overridden off the TWAIN folder's path: $context" ;;
    *) fail "overridden: $tag $context" ;;
    esac
done <<<"$overridden"
echo "lintian: no error, no warning; overridden: $(wc -l <<<"$overridden") in the TWAIN folder"
