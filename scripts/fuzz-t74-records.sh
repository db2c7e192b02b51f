#!/usr/bin/env bash
# Fuzzes the driver's reading of the t74 board's interrupt records with libFuzzer, outside the
# test suite: scripts/fuzz-t74-records.sh [SECONDS] (default 60). Needs clang. Findings land in
# build/fuzz/; the growing corpus in build/fuzz/t74-records, seeded from the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
src=$root/driver/families/t74
out=$root/build/fuzz
mkdir -p "$out/t74-records"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/driver" -I"$root/driver/include" -I"$root/lang/include" \
  "$src/tests/fuzz/fuzz_t74_records.cpp" "$src/t74_records.cpp" \
  -o "$out/fuzz_t74_records"
cd "$out"
./fuzz_t74_records -max_total_time="$seconds" t74-records "$src/tests/fuzz/seeds"
