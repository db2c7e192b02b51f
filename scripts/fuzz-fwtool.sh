#!/usr/bin/env bash
# Fuzzes the maintenance tool's readers of the user's files with libFuzzer under ASan and UBSan,
# outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-fwtool.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
#   firmware_archive  a firmware archive checked before an upgrade; seeds in fwtool/fuzz/seeds/
#   version_list      the firmware version list the config names; seeds in
#                     fwtool/fuzz/seeds_version_list/
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build firmware_archive version_list
fuzz_run firmware_archive "$seconds" "$root/fwtool/fuzz/seeds" "$@"
fuzz_run version_list "$seconds" "$root/fwtool/fuzz/seeds_version_list" "$@"
fuzz_finish
