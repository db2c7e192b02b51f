#!/usr/bin/env bash
# The package's copyright file is true of its binaries: only the plug-ins link the libraries
# under a copyleft licence that would bind the whole (Samba's client library, MuPDF), and the
# copyright file gives each plug-in a paragraph of its own with its licence.
#
# Needs the package the deb_contents test made.
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ -n "${BUILD:-}" ] || fail "BUILD is not set"
deb=$BUILD/package/tervana-scan.deb
[ -f "$deb" ] || fail "$deb is missing (the package test makes it)"

root=$(mktemp -d "${TMPDIR:-/tmp}/deb-licences.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

# Each plug-in: its file, what it alone may hold or link, and its licence in the copyright file.
smb_plugin=$LIBDIR/libQarnSmb.so
pdf_plugin=$LIBDIR/libQarnImgFmtPdf.so
for plugin in "$smb_plugin" "$pdf_plugin"; do
    [ -f "$root$plugin" ] || fail "the package lacks the plug-in $plugin"
done

elves=0
while read -r file; do
    head -c 4 "$file" | grep -q $'^\x7fELF' || continue
    elves=$((elves + 1))
    path=${file#"$root"}
    needed=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    if grep -q '^libsmbclient' <<<"$needed" && [ "$path" != "$smb_plugin" ]; then
        fail "$path links libsmbclient; only the SMB plug-in may"
    fi
    # MuPDF comes in statically: its copyright notice in the file gives it away.
    if { grep -q '^libmupdf' <<<"$needed" || grep -q 'Artifex' "$file"; } &&
        [ "$path" != "$pdf_plugin" ]; then
        fail "$path holds or links MuPDF; only the PDF plug-in may"
    fi
done < <(find "$root" -type f)
[ "$elves" -gt 10 ] || fail "only $elves binaries in the package"
readelf -d "$root$smb_plugin" | grep -q 'libsmbclient' || fail "the SMB plug-in does not link libsmbclient"

copyright=$root$PREFIX/share/doc/tervana-scan/copyright
[ -f "$copyright" ] || fail "the package has no copyright file"
# The licence of a file's paragraph ("Files: <path>" up to the next empty line).
licence_of() {
    awk -v f="Files: ${1#/}" '$0 == f { on = 1; next } on && /^$/ { exit }
        on && /^License:/ { print $2; exit }' "$copyright"
}
[ "$(licence_of "$smb_plugin")" = GPL-3+ ] || fail "the copyright file gives the SMB plug-in no GPL-3+ paragraph"
[ "$(licence_of "$pdf_plugin")" = AGPL-3+ ] || fail "the copyright file gives the PDF plug-in no AGPL-3+ paragraph"
for library in libsmbclient 'Qt 5' 'GNU C library' 'libusb 1.0'; do
    grep -q "$library" "$copyright" || fail "the copyright file does not name $library"
done
echo "licences: $elves binaries, libsmbclient and MuPDF in their plug-ins only"
