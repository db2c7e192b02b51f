#!/usr/bin/env bash
# Fuzzes the gamma record reader with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-gamma-record.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build gamma_record
fuzz_run gamma_record "$seconds" "$root/access/fuzz/seeds/gamma_record" -max_len=1400 "$@"
fuzz_finish
