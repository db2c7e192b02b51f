#!/usr/bin/env bash
# The Debian package CPack makes from the install rules holds the same files as
# `cmake --install`, its configuration files are conffiles and it names its dependencies.
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ -n "${BUILD:-}" ] || fail "BUILD is not set"

deb=$BUILD/package/tervana-scan.deb
rm -f "$deb"
(cd "$BUILD" && cpack --config CPackConfig.cmake >"$BUILD/package-cpack.log" 2>&1) ||
    { cat "$BUILD/package-cpack.log"; fail "cpack failed"; }
[ -f "$deb" ] || fail "cpack made no $deb"

# dpkg-deb -c: "perms owner/group size date time ./path[ -> target]"; folders end with "/".
contents=$(dpkg-deb -c "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' |
    grep -v '/$' | sed -e 's|^\./|/|' | sort)
diff <(expected_list) <(echo "$contents") || fail "the package's files differ from the list"

conffiles=$(dpkg-deb -I "$deb" conffiles)
for f in "$REGISTRY" "$SANECONF/dll.d/qarnsane"; do
    grep -qx "$f" <<<"$conffiles" || fail "$f is not a conffile"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libqt5widgets5 <<<"$depends" || fail "the package does not depend on Qt: '$depends'"
# The OCR engine's data of every interface language comes with the package.
for data in osd eng chi-sim chi-tra vie; do
    grep -qE "(^|, )tesseract-ocr-$data(,|$)" <<<"$depends" ||
        fail "the package does not depend on tesseract-ocr-$data: '$depends'"
done
echo "package: $(echo "$contents" | wc -l) files"
