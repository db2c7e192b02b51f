#!/usr/bin/env bash
# Fuzzes the driver's reading of what a scanner sends back (every family's replies, from the
# open to a scan's end) with libFuzzer under ASan and UBSan, outside the test suite (ctest
# replays the seeds in every build):
#   scripts/fuzz-device-replies.sh [SECONDS, default 60] [extra libFuzzer arguments...]
# The seeds are the simulated scanners' replies (build/bin/fuzz/record_device_replies records
# them afresh). Targets are built in build-fuzz/ (scripts/fuzz-common.sh); the script fails when
# the target found something.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build device_replies
fuzz_run device_replies "$seconds" "$root/driver/families/tests/fuzz/seeds" -max_len=262144 \
  -malloc_limit_mb=1024 "$@"
fuzz_finish
