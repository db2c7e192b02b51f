#!/usr/bin/env bash
# Fuzzes the settings library's scheme file reader with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-settingsui-schemes.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build scheme_file
fuzz_run scheme_file "$seconds" "$root/settingsui/fuzz/seeds/schemes" -max_len=8192 "$@"
fuzz_finish
