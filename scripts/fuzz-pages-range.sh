#!/usr/bin/env bash
# Fuzzes the export dialog's page-range text with libFuzzer under ASan and UBSan:
# scripts/fuzz-pages-range.sh [SECONDS, default 60]
# Outside CI. Starts from the seed files in app/pages/fuzz/seeds/page_range/; the corpus it grows
# and any crash files stay in build-fuzz/pages_range/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=$root/build-fuzz/pages_range
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/app/pages" $(pkg-config --cflags Qt5Core) \
  "$root/app/pages/fuzz/fuzz_page_range.cpp" "$root/app/pages/export/export_formats.cpp" \
  $(pkg-config --libs Qt5Core) -o "$out/fuzz_page_range"
(cd "$out" && ./fuzz_page_range -max_total_time="$seconds" -print_final_stats=1 corpus \
   "$root/app/pages/fuzz/seeds/page_range")
