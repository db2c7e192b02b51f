#!/usr/bin/env bash
# lintian finds no error in the Debian package but the one the package overrides, with its
# reason: the TWAIN data sources in /usr/local/lib/twain, where TWAIN managers search.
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
errors=$(grep '^E: ' <<<"$report" || true)
[ -z "$errors" ] || fail "lintian errors:"$'\n'"$errors"

overridden=$(sed -n 's/^O: [^:]*: \([^ ]*\) \[\(.*\)\]$/\1 \2/p' <<<"$report")
grep -q "^file-in-usr-local ${TWAINDIR#/}/" <<<"$overridden" ||
    fail "the TWAIN folder's override was not applied:"$'\n'"$report"
while read -r tag context; do
    [ -n "$tag" ] || continue
    case $tag in
    file-in-usr-local) [[ $context == "${TWAINDIR#/}"/* ]] || fail "overridden outside the TWAIN folder: $context" ;;
    dir-in-usr-local) [[ "${TWAINDIR%/}/" == "/$context"* ]] ||
        fail "a folder overridden off the TWAIN folder's path: $context" ;;
    *) fail "overridden: $tag $context" ;;
    esac
done <<<"$overridden"
echo "lintian: no error; overridden: $(wc -l <<<"$overridden") in the TWAIN folder"
