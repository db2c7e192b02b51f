#!/usr/bin/env bash
# Fuzzes the reader of the OCR host's standard-error lines (ParseOcrHostLine and the carry-over
# reader that joins the pieces) with libFuzzer under ASan and UBSan:
# scripts/fuzz-ocrhost-lines.sh [SECONDS (default 60)]. Outside CI; needs clang.
# The corpus grows in build-fuzz/ocrhost_lines/, started from ocr/fuzz/seeds/host_lines/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=$root/build-fuzz/ocrhost_lines
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/ocr/src" -I"$root/ocr/include" -I"$root/base/include" \
  "$root/ocr/fuzz/fuzz_host_lines.cpp" "$root/ocr/src/host_lines.cpp" -o "$out/fuzz_host_lines"
cd "$out"
./fuzz_host_lines -max_total_time="$seconds" -print_final_stats=1 corpus \
  "$root/ocr/fuzz/seeds/host_lines"
