#!/usr/bin/env bash
# Fuzzes the readers of flat-field correction data (the binary level file and the correction
# archives devices return) with libFuzzer, outside the test suite:
# scripts/fuzz-correction.sh [SECONDS] (default 60 for each). Needs clang, libzip and OpenCV.
# Findings land in build/fuzz/; the growing corpora in build/fuzz/level-file and
# build/fuzz/correction-archive, seeded from the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
src=$root/driver/imgproc/pipeline
out=$root/build/fuzz
mkdir -p "$out/level-file" "$out/correction-archive"
flags=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
  -I"$root/driver" -I"$root/driver/include")
# shellcheck disable=SC2207
cv=($(pkg-config --cflags --libs opencv4 libzip))
tables=("$src/correction_levels.cpp" "$src/correction_tables.cpp" "$src/column_tables.cpp")
clang++ "${flags[@]}" "$src/tests/fuzz/fuzz_level_file.cpp" "${tables[@]}" "${cv[@]}" \
  -o "$out/fuzz_level_file"
clang++ "${flags[@]}" "$src/tests/fuzz/fuzz_correction_archive.cpp" "$src/correction_archive.cpp" \
  "${tables[@]}" "$root/driver/api/util/driver_log.cpp" "${cv[@]}" -o "$out/fuzz_correction_archive"
cd "$out"
./fuzz_level_file -max_total_time="$seconds" -rss_limit_mb=4096 level-file \
  "$src/tests/fuzz/seeds/level-file"
./fuzz_correction_archive -max_total_time="$seconds" -rss_limit_mb=4096 correction-archive \
  "$src/tests/fuzz/seeds/archive"
