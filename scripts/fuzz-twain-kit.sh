#!/usr/bin/env bash
# Fuzzes the TWAIN container reader with libFuzzer under ASan and UBSan:
# scripts/fuzz-twain-kit.sh [SECONDS, default 60] [extra libFuzzer arguments...]
# Outside CI. Starts from the seeds in platform/twain/fuzz/seeds/; the corpus it grows and any
# crash files stay in build-fuzz/twain_kit/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/twain_kit
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/platform/twain/include" \
  "$root/platform/twain/fuzz/fuzz_container_reader.cpp" "$root/platform/twain/src/kit.cpp" \
  "$root/platform/twain/src/memory.cpp" -o "$out/fuzz_container_reader"
(cd "$out" && ./fuzz_container_reader -max_total_time="$seconds" -print_final_stats=1 "$@" \
   corpus "$root/platform/twain/fuzz/seeds")
