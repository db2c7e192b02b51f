#!/usr/bin/env bash
# Fuzzes the settings library's scheme readers (.cfg files in both forms, the older
# "scanner.schm" file, the JSON documents and codecs under them) with libFuzzer under ASan and
# UBSan, outside the test suite:
#   scripts/fuzz-settingsui-schemes.sh [SECONDS (default 60)] [extra libFuzzer arguments...]
# Builds into build-fuzz/settingsui-schemes/ with clang; the corpus grows in its corpus/, started
# from the seeds in settingsui/fuzz/seeds/schemes/; crash files stay in that folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/settingsui-schemes
mkdir -p "$out/corpus"
# shellcheck disable=SC2207
deps=($(pkg-config --cflags --libs libcjson))
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/settingsui" -I"$root/base/include" -I"$root/base/core/include" \
  "$root/settingsui/fuzz/fuzz_scheme_file.cpp" "$root/settingsui/schemes/scheme_json.cpp" \
  "$root/settingsui/schemes/scanner_cfg.cpp" "$root/base/core/src/base64.cpp" \
  "${deps[@]}" -o "$out/fuzz_scheme_file"
(cd "$out" && ./fuzz_scheme_file -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
   "$@" corpus "$root/settingsui/fuzz/seeds/schemes")
