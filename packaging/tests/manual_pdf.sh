#!/usr/bin/env bash
# The user manuals of the build: under each name Help asks for in the program's folder (per
# interface language: TervanaScan_Manual.pdf Chinese, _TRADCN Traditional Chinese, _EN English,
# _VN Vietnamese), each a sound PDF (qpdf --check) whose text shows every heading of its source.
#
#   manual_pdf.sh   (BUILD and SOURCE_DIR set by the CMake test)
set -euo pipefail
source "$(dirname "$0")/common.sh"
[ -n "${BUILD:-}" ] && [ -n "${SOURCE_DIR:-}" ] || fail "BUILD and SOURCE_DIR must be set"

checked=0
while IFS='|' read -r suffix source; do
    pdf=$BUILD/bin/TervanaScan_Manual$suffix.pdf
    [ -f "$pdf" ] || fail "$pdf is missing"
    qpdf --check "$pdf" >/dev/null 2>&1 || { qpdf --check "$pdf" || true; fail "$pdf is not a sound PDF"; }
    text=$(pdftotext -enc UTF-8 "$pdf" - 2>/dev/null) || fail "pdftotext cannot read $pdf"
    while read -r heading; do
        grep -qF -- "$heading" <<<"$text" || fail "$pdf does not show the heading '$heading'"
        checked=$((checked + 1))
    done < <(sed -n 's/^#\{1,2\} //p' "$SOURCE_DIR/packaging/manual/$source")
done <<'CASES'
|manual_zh_CN.md
_TRADCN|manual_zh_CN.md
_EN|manual_en.md
_VN|manual_en.md
CASES
echo "manuals: $checked headings shown"
