#!/usr/bin/env bash
# Fuzzes what the access layer's tone-curve dialog reads from outside (the device's custom-gamma
# record, from the device or a scheme file) and the curves it fits and edits from it, with
# libFuzzer under ASan and UBSan, outside the test suite:
#   scripts/fuzz-dialog-readers.sh [SECONDS (default 60)] [extra libFuzzer arguments...]
# Builds into build-fuzz/dialog_readers/ with clang; the corpus grows in its corpus/, started
# from the seeds in access/fuzz/seeds/dialog_readers/; crash files stay in that folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/dialog_readers
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/access/include" -I"$root/access/src" "$root/access/fuzz/fuzz_dialog_readers.cpp" \
  "$root/access/src/dialogs/tone_curve.cpp" -o "$out/fuzz_dialog_readers"
(cd "$out" && ./fuzz_dialog_readers -max_total_time="$seconds" -max_len=1600 -print_final_stats=1 \
   "$@" corpus "$root/access/fuzz/seeds/dialog_readers")
