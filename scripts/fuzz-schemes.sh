#!/usr/bin/env bash
# Fuzzes the access layer's scheme readers (scheme files, custom data of the earlier data source,
# their JSON tree and codecs) with libFuzzer under ASan and UBSan, outside the test suite:
#   scripts/fuzz-schemes.sh [SECONDS (default 60)] [extra libFuzzer arguments...]
# Builds into build-fuzz/schemes/ with clang; the corpus grows in build-fuzz/schemes/corpus/,
# started from the seeds in access/fuzz/seeds/schemes/; crash files stay in build-fuzz/schemes/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/schemes
mkdir -p "$out/corpus"
# shellcheck disable=SC2207
deps=($(pkg-config --cflags --libs libcjson))
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/access/src" "$root/access/fuzz/fuzz_schemes.cpp" "$root"/access/src/schemes/*.cpp \
  "${deps[@]}" -o "$out/fuzz_schemes"
(cd "$out" && ./fuzz_schemes -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 "$@" \
   corpus "$root/access/fuzz/seeds/schemes")
