#!/usr/bin/env bash
# Fuzzes the image-format readers (BMP, PNG, PNM, TIFF, JPEG, TGA/PCX/Sun raster, GIF, JPEG 2000
# and type detection) with libFuzzer under ASan and UBSan, outside the test suite:
#   scripts/fuzz-imgfmt.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
# e.g. scripts/fuzz-imgfmt.sh 0 -runs=1000000 for a million runs each without a time limit.
# IMGFMT_FUZZ_TARGETS="bmp tiff" picks targets. The library's sources are built with clang into
# build-fuzz/imgfmt/ and linked with the base and log libraries of the normal build in build/
# (made when missing). Each target starts from its seeds in imgfmt/fuzz/seeds/<target>/; its
# growing corpus and any crash files stay in build-fuzz/imgfmt/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=${IMGFMT_FUZZ_TARGETS:-bmp png pnm tiff jpeg detect raster_kit gif jp2}
out=$root/build-fuzz/imgfmt
lib=$root/build/lib
[ -f "$lib/libQarnBase.so" ] && [ -f "$lib/libQarnCommonLog.so" ] || "$root/scripts/build.sh" "$root/build"
mkdir -p "$out/objs"
packages=(libturbojpeg libjpeg libpng libtiff-4 libgif libopenjp2 libzip tinyxml2)
# shellcheck disable=SC2207
cflags=($(pkg-config --cflags "${packages[@]}"))
# shellcheck disable=SC2207
deps=($(pkg-config --cflags --libs "${packages[@]}"))
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/imgfmt/include" -I"$root/imgfmt/src" -I"$root/base/include" -I"$root/log/include")
objs=()
for src in "$root"/imgfmt/src/*.cpp; do
  obj=$out/objs/$(basename "$src" .cpp).o
  # The library's own code gets the sanitizers but not the fuzzer's entry point.
  clang++ "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" "${cflags[@]}" -c "$src" -o "$obj"
  objs+=("$obj")
done
for target in $targets; do
  clang++ "${flags[@]}" "$root/imgfmt/fuzz/fuzz_$target.cpp" "${objs[@]}" \
    -L"$lib" -lQarnBase -lQarnCommonLog -Wl,-rpath,"$lib" "${deps[@]}" -lhpdf -o "$out/fuzz_$target"
done
for target in $targets; do
  mkdir -p "$out/corpus_$target"
  (cd "$out" && "./fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
     -print_final_stats=1 "$@" "corpus_$target" "$root/imgfmt/fuzz/seeds/$target")
done
