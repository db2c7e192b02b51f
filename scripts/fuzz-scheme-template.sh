#!/usr/bin/env bash
# Fuzzes the scheme template reader of the settings library with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-scheme-template.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build scheme_template
fuzz_run scheme_template "$seconds" "$root/settingsui/fuzz/seeds/scheme_template" -max_len=4096 "$@"
fuzz_finish
