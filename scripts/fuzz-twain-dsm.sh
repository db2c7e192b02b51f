#!/usr/bin/env bash
# Fuzzes the probe's image readers and the fake source's script with libFuzzer
# under ASan and UBSan, outside the test suite (ctest replays the seeds in every build):
#   scripts/fuzz-twain-dsm.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build probe_images fake_script
fuzz_run probe_images "$seconds" "$root/platform/twain_dsm/fuzz/seeds/probe_images" "$@"
fuzz_run fake_script "$seconds" "$root/platform/twain_dsm/fuzz/seeds/fake_script" "$@"
fuzz_finish
