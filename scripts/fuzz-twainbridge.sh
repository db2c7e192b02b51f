#!/usr/bin/env bash
# Fuzzes the TWAIN client bridge's reader of capability answers with libFuzzer under ASan and
# UBSan: scripts/fuzz-twainbridge.sh [SECONDS, default 60] [extra libFuzzer arguments...]
# Outside CI. Starts from the seeds in twainbridge/fuzz/seeds/; the corpus it grows and any crash
# files stay in build-fuzz/twainbridge/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/twainbridge
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/twainbridge/src" -I"$root/twainbridge/include" -I"$root/base/include" \
  -I"$root/platform/twain/include" \
  "$root/twainbridge/fuzz/fuzz_cap_value.cpp" "$root/twainbridge/src/cap_value.cpp" \
  -o "$out/fuzz_cap_value"
(cd "$out" && ./fuzz_cap_value -max_total_time="$seconds" -print_final_stats=1 "$@" \
   corpus "$root/twainbridge/fuzz/seeds")
