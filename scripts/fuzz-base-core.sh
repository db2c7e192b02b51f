#!/usr/bin/env bash
# Fuzzes the base library's lowest piece (the ini text reader, the Base64 codec) with libFuzzer
# under ASan and UBSan: scripts/fuzz-base-core.sh [SECONDS per target, default 60]
# Outside CI. Each target starts from its seed files in base/core/fuzz/seeds/<target>/; the
# corpus it grows and any crash files stay in build-fuzz/base_core/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out=$root/build-fuzz/base_core
mkdir -p "$out"
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/base/core/include")
for target in ini_text base64; do
  clang++ "${flags[@]}" "$root/base/core/fuzz/fuzz_$target.cpp" "$root/base/core/src/$target.cpp" \
    -o "$out/fuzz_$target"
  mkdir -p "$out/corpus_$target"
  (cd "$out" && "./fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
     "corpus_$target" "$root/base/core/fuzz/seeds/$target")
done
