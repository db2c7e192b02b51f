#!/usr/bin/env bash
# Fuzzes the TWAIN kit's container reader with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-twain-kit.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build container_reader
fuzz_run container_reader "$seconds" "$root/platform/twain/fuzz/seeds" "$@"
fuzz_finish
