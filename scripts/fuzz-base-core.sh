#!/usr/bin/env bash
# Fuzzes the base library's lowest readers (sectioned key=value text and Base64) with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-base-core.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build ini_text base64
fuzz_run ini_text "$seconds" "$root/base/core/fuzz/seeds/ini_text" "$@"
fuzz_run base64 "$seconds" "$root/base/core/fuzz/seeds/base64" "$@"
fuzz_finish
