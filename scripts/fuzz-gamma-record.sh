#!/usr/bin/env bash
# Fuzzes the reader of custom tone-curve records (from devices and scheme files; one header-only
# form, access/include/QarnGammaRecord.h, read by the access layer's tone-curve dialog and the
# settings library's tool) with libFuzzer under ASan and UBSan, outside the test suite:
#   scripts/fuzz-gamma-record.sh [SECONDS (default 60)] [extra libFuzzer arguments...]
# Builds into build-fuzz/gamma_record/ with clang; the corpus grows in
# build-fuzz/gamma_record/corpus/, started from the seeds in access/fuzz/seeds/gamma_record/;
# crash files stay in build-fuzz/gamma_record/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/gamma_record
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/access/include" "$root/access/fuzz/fuzz_gamma_record.cpp" -o "$out/fuzz_gamma_record"
(cd "$out" && ./fuzz_gamma_record -max_total_time="$seconds" -max_len=1400 -print_final_stats=1 \
   "$@" corpus "$root/access/fuzz/seeds/gamma_record")
