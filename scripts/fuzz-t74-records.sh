#!/usr/bin/env bash
# Fuzzes the t74's device records with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-t74-records.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build t74_records
fuzz_run t74_records "$seconds" "$root/driver/families/t74/tests/fuzz/seeds" "$@"
fuzz_finish
