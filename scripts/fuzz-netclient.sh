#!/usr/bin/env bash
# Fuzzes the network client with libFuzzer under ASan and UBSan, outside the test suite (ctest
# replays the seeds in every build):
#   scripts/fuzz-netclient.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
#   replies         the readers of server replies (report server, package lists, partner login,
#                   MES) and the SMB URL reader; seeds in netclient/fuzz/seeds/
#   reply_transfer  whole HTTP replies from a loopback server, collected and decoded as the
#                   client collects an answer: the size bound holds after decompression; seeds
#                   in netclient/fuzz/seeds_reply_transfer/
# Targets are built in build-fuzz/ (scripts/fuzz-common.sh); each keeps fuzzing after another's
# finding, and the script fails when any target found one.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
seconds=${1:-60}
shift || true
fuzz_build replies reply_transfer
fuzz_run replies "$seconds" "$root/netclient/fuzz/seeds" "$@"
fuzz_run reply_transfer "$seconds" "$root/netclient/fuzz/seeds_reply_transfer" "$@"
fuzz_finish
