#!/usr/bin/env bash
# Fuzzes the image-format readers (BMP, PNG, PNM, TIFF, JPEG, TGA/PCX/Sun raster, GIF, JPEG 2000,
# OFD and type detection) with libFuzzer under ASan and UBSan, outside the test suite (ctest replays
# the seeds in every build):
#   scripts/fuzz-imgfmt.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# e.g. scripts/fuzz-imgfmt.sh 0 -runs=1000000 for a million runs each without a time limit.
# IMGFMT_FUZZ_TARGETS="bmp tiff" picks targets. Targets are built in build-fuzz/
# (scripts/fuzz-common.sh); each keeps fuzzing after another's finding, and the script fails
# when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
read -r -a targets <<< "${IMGFMT_FUZZ_TARGETS:-bmp png pnm tiff jpeg detect raster_kit gif jp2 ofd}"
fuzz_build "${targets[@]}"
for target in "${targets[@]}"; do
  fuzz_run "$target" "$seconds" "$root/imgfmt/fuzz/seeds/$target" "$@"
done
fuzz_finish
