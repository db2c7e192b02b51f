#!/usr/bin/env bash
# Fuzzes what the TWAIN pieces of platform/twain_dsm read from outside (the probe's readers of
# a source's DIB blocks and capability containers, the fake source's script parser) with
# libFuzzer under ASan and UBSan:
#   scripts/fuzz-twain-dsm.sh [SECONDS per target, default 60]
# Outside CI. Seeds are in platform/twain_dsm/fuzz/seeds/<target>/; the grown corpus and any
# crash files stay in build-fuzz/twain_dsm/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dsm=$root/platform/twain_dsm
out=$root/build-fuzz/twain_dsm
mkdir -p "$out"
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/platform/twain/include" -I"$dsm/probe" -I"$dsm/fake_source")
clang++ "${flags[@]}" "$dsm/fuzz/fuzz_probe_images.cpp" "$dsm/probe/image_files.cpp" \
  "$dsm/probe/capability_values.cpp" "$dsm/probe/memory_count.cpp" \
  "$root/platform/twain/src/memory.cpp" -o "$out/fuzz_probe_images"
clang++ "${flags[@]}" "$dsm/fuzz/fuzz_fake_script.cpp" "$dsm/fake_source/script.cpp" \
  -o "$out/fuzz_fake_script"
for target in probe_images fake_script; do
  mkdir -p "$out/corpus_$target"
  (cd "$out" && "./fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
     "corpus_$target" "$dsm/fuzz/seeds/$target")
done
