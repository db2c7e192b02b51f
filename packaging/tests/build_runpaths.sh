#!/usr/bin/env bash
# Every program, library and plug-in the build makes runs from the build tree without looking in
# the current folder: each entry of its library path (RUNPATH or RPATH) names a folder from the
# root or from the object's own ($ORIGIN). The loader reads an empty entry, and one like "lib",
# against the current folder, where anybody's libraries may lie.
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ -n "${BUILD:-}" ] || fail "BUILD is not set"

declare -A checked
bad=()
while IFS= read -r -d '' file; do
    dyn=$(readelf -d "$file" 2>/dev/null) || continue
    checked[${file#"$BUILD"/}]=1
    while IFS= read -r path; do
        IFS=: read -r -a entries <<<"$path:"
        for entry in "${entries[@]}"; do
            case "$entry" in
            /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
            *)
                bad+=("${file#"$BUILD"/}: '$path'")
                break
                ;;
            esac
        done
    done < <(echo "$dyn" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p; s/.*(RPATH).*\[\(.*\)\]$/\1/p')
done < <(find "$BUILD" \( -name CMakeFiles -o -name _CPack_Packages \) -prune -o -type f \
    \( -perm -u+x -o -name '*.so*' -o -name '*.ds' \) -print0)

# Among them the programs, the libraries, the data sources, the SANE backend, the plug-ins and
# the test programs.
for object in bin/TervanaScan bin/OcrHost lib/libQarnBase.so lib/libQarnSaneXY.so \
    lib/libQarnSmb.so lib/libQarnImgFmtPdf.so lib/twain/T5516/QarnTwainT5516.ds bin/usbsim; do
    [ -n "${checked[$object]:-}" ] || fail "$object was not checked"
done
[ "${#checked[@]}" -gt 100 ] || fail "only ${#checked[@]} objects checked"
if [ ${#bad[@]} -gt 0 ]; then
    printf '%s\n' "${bad[@]}" >&2
    fail "${#bad[@]} objects look in the current folder for libraries (an empty or relative entry)"
fi
echo "${#checked[@]} objects checked"
