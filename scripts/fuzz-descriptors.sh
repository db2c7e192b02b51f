#!/usr/bin/env bash
# Fuzzes the USB descriptor reader (device bytes are outside input) with libFuzzer under ASan and
# UBSan: scripts/fuzz-descriptors.sh [SECONDS (default 60)] [extra libFuzzer arguments...]
# Builds into build-fuzz/ with clang; the corpus grows in build-fuzz/corpus-descriptors/, started
# from the seeds in platform/usbsim/fuzz/seeds/. Not part of the test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz
mkdir -p "$out/corpus-descriptors"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/platform/usbsim/include" \
  "$root/platform/usbsim/fuzz/fuzz_descriptors.cpp" "$root/platform/usbsim/src/descriptors.cpp" \
  -o "$out/fuzz_descriptors"
cp -n "$root"/platform/usbsim/fuzz/seeds/* "$out/corpus-descriptors/"
"$out/fuzz_descriptors" -max_total_time="$seconds" -max_len=1024 "$@" "$out/corpus-descriptors"
