#!/usr/bin/env bash
# Fuzzes the settings dialog's reader of scheme templates (files the user imports) with
# libFuzzer under ASan and UBSan, outside the test suite:
#   scripts/fuzz-scheme-template.sh [SECONDS (default 60)] [extra libFuzzer arguments...]
# Builds into build-fuzz/scheme_template/ with clang; the corpus grows in
# build-fuzz/scheme_template/corpus/, started from the seeds in
# settingsui/fuzz/seeds/scheme_template/; crash files stay in build-fuzz/scheme_template/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/scheme_template
mkdir -p "$out/corpus"
# Qt itself is not instrumented; only our code is.
clang++ -std=c++17 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -I"$root/settingsui" $(pkg-config --cflags Qt5Core) \
  "$root/settingsui/fuzz/fuzz_scheme_template.cpp" "$root/settingsui/settings/scheme_template.cpp" \
  $(pkg-config --libs Qt5Core) -o "$out/fuzz_scheme_template"
# What Qt keeps for the life of the process is not ours (the tests suppress it too).
export LSAN_OPTIONS=suppressions=$root/settingsui/tests/lsan.supp
(cd "$out" && ./fuzz_scheme_template -max_total_time="$seconds" -max_len=4096 \
   -print_final_stats=1 "$@" corpus "$root/settingsui/fuzz/seeds/scheme_template")
