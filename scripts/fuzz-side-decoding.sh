#!/usr/bin/env bash
# Fuzzes the driver's reading of raw device packets (side split, information trailer, JPEG side
# decoding) with libFuzzer, outside the test suite: scripts/fuzz-side-decoding.sh [SECONDS]
# (default 60). Needs clang and a normal build in build/ (for libQarnImgFmt.so). Findings land
# in build/fuzz/; the growing corpus in build/fuzz/corpus, seeded from the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
src=$root/driver/imgproc/decode
out=$root/build/fuzz
[ -f "$root/build/lib/libQarnImgFmt.so" ] || "$root/scripts/build.sh" "$root/build"
mkdir -p "$out/corpus"
# shellcheck disable=SC2046
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/driver" -I"$root/imgfmt/include" -I"$root/base/include" $(pkg-config --cflags opencv4) \
  "$src/tests/fuzz/fuzz_side_decoding.cpp" "$src/raw_decoders.cpp" \
  "$src/jpeg_side_decoder.cpp" "$src/image_extra_info.cpp" \
  -L"$root/build/lib" -lQarnImgFmt -Wl,-rpath,"$root/build/lib" -lopencv_core \
  -o "$out/fuzz_side_decoding"
cd "$out"
./fuzz_side_decoding -max_total_time="$seconds" -rss_limit_mb=4096 corpus "$src/tests/fuzz/seeds"
