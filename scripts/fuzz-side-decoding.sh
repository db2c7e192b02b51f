#!/usr/bin/env bash
# Fuzzes the driver's decoding of the sides devices send with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-side-decoding.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build side_decoding
fuzz_run side_decoding "$seconds" "$root/driver/imgproc/decode/tests/fuzz/seeds" "$@"
fuzz_finish
