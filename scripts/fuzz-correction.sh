#!/usr/bin/env bash
# Fuzzes the readers of flat-field correction data (the binary level file and the correction
# archives devices return) with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-correction.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build level_file correction_archive
fuzz_run level_file "$seconds" "$root/driver/imgproc/pipeline/tests/fuzz/seeds/level-file" "$@"
# An entry's reservation is bounded by what its data can give: a malloc past the largest entry
# the reader takes is a finding.
fuzz_run correction_archive "$seconds" "$root/driver/imgproc/pipeline/tests/fuzz/seeds/archive" \
  -malloc_limit_mb=128 "$@"
fuzz_finish
