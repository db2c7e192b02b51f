#!/usr/bin/env bash
# Fuzzes the reader of the OCR host program's lines with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-ocrhost-lines.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build host_lines
fuzz_run host_lines "$seconds" "$root/ocr/fuzz/seeds/host_lines" "$@"
fuzz_finish
