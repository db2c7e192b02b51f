#!/usr/bin/env bash
# Fuzzes the data source's entry and state table with libFuzzer under ASan and UBSan:
# scripts/fuzz-twainds.sh [SECONDS, default 60] [extra libFuzzer arguments...]
# Outside CI. Starts from the seeds in twainds/fuzz/seeds/; the corpus it grows and any crash
# files stay in build-fuzz/twainds/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/twainds
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DQARN_DS_PRODUCT_ID=0x3f997200 '-DQARN_DS_PRODUCT_FAMILY="T5516 Series"' \
  '-DQARN_DS_PRODUCT_NAME="Tervana RV41 Scanner"' '-DQARN_DS_MODULE_NAME="QarnTwainT5516"' \
  -I"$root/twainds/core" -I"$root/twainds/tests" -I"$root/access/include" \
  -I"$root/platform/twain/include" -I"$root/base/core/include" \
  "$root/twainds/fuzz/fuzz_ds_entry.cpp" "$root/twainds/tests/support/scripted_source.cpp" \
  "$root"/twainds/core/*.cpp "$root/platform/twain/src/kit.cpp" \
  "$root/platform/twain/src/memory.cpp" "$root"/base/core/src/*.cpp -ldl -lpthread \
  -o "$out/fuzz_ds_entry"
# The source's log files and debug.cfg stay in the fuzz folder.
(cd "$out" && LOCALAPPDATA=$out/local QARN_REGISTRY=$out/none.ini \
   ./fuzz_ds_entry -max_total_time="$seconds" -print_final_stats=1 "$@" \
   corpus "$root/twainds/fuzz/seeds")
