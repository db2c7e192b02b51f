#!/usr/bin/env bash
# Fuzzes the page-range reader of the export dialog with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-pages-range.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build page_range
fuzz_run page_range "$seconds" "$root/app/pages/fuzz/seeds/page_range" "$@"
fuzz_finish
