#!/usr/bin/env bash
# Fuzzes the access layer's dialog readers (tone curves and the gamma record) with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-dialog-readers.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build dialog_readers
fuzz_run dialog_readers "$seconds" "$root/access/fuzz/seeds/dialog_readers" -max_len=1600 "$@"
fuzz_finish
