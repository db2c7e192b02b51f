#!/usr/bin/env bash
# `cmake --install` into a fresh root (DESTDIR) puts exactly the expected files, each where its
# peers look, and the uninstall target takes exactly them away again.
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ -n "${BUILD:-}" ] || fail "BUILD is not set"

root=$(mktemp -d "${TMPDIR:-/tmp}/install-root.XXXXXX")
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$BUILD" >"$root.log" 2>&1 || { cat "$root.log"; fail "install failed"; }
rm -f "$root.log"

diff <(expected_list) <(installed_list "$root") || fail "the installed files differ from the list"

# The data sources are regular files nobody but their owner may write; no installed file is
# writable by others.
for ds in "$root$TWAINDIR"/*.ds; do
    [ -f "$ds" ] && [ ! -L "$ds" ] || fail "$ds is not a regular file"
    [ "$(stat -c %a "$ds")" = 644 ] || fail "$ds has mode $(stat -c %a "$ds")"
done
writable=$(find "$root" -type f -perm /022)
[ -z "$writable" ] || fail "writable by others: $writable"

# Installed code finds the installed libraries, never the build tree's: through the system's
# library folder (no library path in the file) or the one the file names.
while read -r elf; do
    dyn=$(readelf -d "$elf" 2>/dev/null) || continue
    runpath=$(echo "$dyn" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p; s/.*(RPATH).*\[\(.*\)\]/\1/p')
    [ "$runpath" = "${RUNPATH:-}" ] || fail "$elf runs with the library path '$runpath'"
done < <(find "$root" -type f \( -name '*.so' -o -name '*.ds' -o -perm -u+x \))

# The data sources are told the driver folder.
grep -qx "DriverPath64=$LIBDIR" "$root$REGISTRY" || fail "$REGISTRY lacks DriverPath64=$LIBDIR"

# The SANE loader finds the backend by its line.
grep -qx qarnsane "$root$SANECONF/dll.d/qarnsane" || fail "dll.d/qarnsane lacks the backend"

# The desktop entries are valid where the validator is installed.
if command -v desktop-file-validate >/dev/null; then
    for entry in "$root$PREFIX"/share/applications/*.desktop; do
        desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
    done
fi

DESTDIR=$root cmake --build "$BUILD" --target uninstall >/dev/null 2>&1 || fail "uninstall failed"
left=$(installed_list "$root")
[ -z "$left" ] || fail "uninstall left: $left"
# The suite's own folders go with their files; the shared ones (the TWAIN, SANE, udev, icon and
# library folders, which the fresh root made for it) may stay.
for own in "$TWAINDIR" "$DATADIR" "$LIBDIR" "$PREFIX/share/doc/tervana-scan" \
    "$(dirname "$REGISTRY")"; do
    [ ! -e "$root$own" ] || fail "uninstall left the folder $own"
done
left=$(cd "$root" && find . -type d -iname '*tervana*' | sed 's|^\.||')
[ -z "$left" ] || fail "uninstall left the folders: $left"

# A registry file already there is the user's: install keeps it, uninstall leaves it.
registry_dir=$(dirname "$REGISTRY")
mkdir -p "$root$registry_dir"
printf '[Software\\TERVANAScan]\nDriverPath64=/opt/own\n' >"$root$REGISTRY"
cp "$root$REGISTRY" "$root.registry"
DESTDIR=$root cmake --install "$BUILD" >/dev/null 2>&1 || fail "the install over a registry failed"
cmp -s "$root$REGISTRY" "$root.registry" || fail "install replaced the user's $REGISTRY"
DESTDIR=$root cmake --build "$BUILD" --target uninstall >/dev/null 2>&1 || fail "uninstall failed"
[ "$(installed_list "$root")" = "$REGISTRY" ] || fail "uninstall took more or less than its own"
cmp -s "$root$REGISTRY" "$root.registry" || fail "uninstall changed the user's $REGISTRY"
rm -f "$root.registry"
echo "install and uninstall: $(expected_list | wc -l) files"
