#!/usr/bin/env bash
# Fuzzes any one target by its name with libFuzzer under ASan and UBSan, outside the test suite
# (ctest replays its seeds and saved findings in every build):
#   scripts/fuzz.sh NAME [SECONDS, default 60] [extra libFuzzer arguments...]
# NAME is that of a qarn_fuzz_target (the CMake target fuzz_NAME), e.g. dib, pak,
# status_record or wire; the run starts from the seed folders the target names, listed by the
# configure in build-fuzz/fuzz-seeds/NAME. Built in build-fuzz/ (scripts/fuzz-common.sh); the
# script fails when the run found something (kept in build-fuzz/findings/NAME/).
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
if [ $# -lt 1 ] || [ -z "$1" ]; then
  echo "usage: $0 NAME [SECONDS] [libFuzzer arguments...]" >&2
  exit 2
fi
name=$1
seconds=${2:-60}
shift
shift || true
fuzz_build "$name"
seeds=$(paste -sd: "$fuzz_tree/fuzz-seeds/$name")
fuzz_run "$name" "$seconds" "$seeds" "$@"
fuzz_finish
