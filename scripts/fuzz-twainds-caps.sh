#!/usr/bin/env bash
# Fuzzes the data source's readers of capability requests (MSG_SET of every option shape, the
# login record, the log path, the registration's own settable capabilities) with libFuzzer
# under ASan and UBSan: scripts/fuzz-twainds-caps.sh [SECONDS, default 60] [libFuzzer args...]
# Outside CI, after a normal build (BUILD_DIR, default build/): the text conversions come from
# its libQarnTwainKit.so. Starts from the seeds in twainds/fuzz/seeds-caps/; the corpus it grows
# and any crash files stay in build-fuzz/twainds-caps/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${BUILD_DIR:-$root/build}
out=$root/build-fuzz/twainds-caps
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DQARN_DS_PRODUCT_ID=0x3f997200 '-DQARN_DS_PRODUCT_FAMILY="T5516 Series"' \
  '-DQARN_DS_PRODUCT_NAME="Tervana RV41 Scanner"' '-DQARN_DS_MODULE_NAME="QarnTwainT5516"' \
  -I"$root/twainds/core" -I"$root/twainds/caps/registry" -I"$root/twainds/caps/standard" \
  -I"$root/twainds/tests" \
  -I"$root/twainds/tests/support" -I"$root/access/include" -I"$root/platform/twain/include" \
  -I"$root/base/core/include" -I"$root/platform/winmsg/include" \
  "$root/twainds/fuzz/fuzz_cap_set.cpp" "$root/twainds/tests/support/scripted_source.cpp" \
  "$root/twainds/tests/support/caps_host.cpp" "$root/twainds/tests/support/fake_invoker.cpp" \
  "$root"/twainds/core/*.cpp "$root"/twainds/caps/registry/*.cpp "$root"/twainds/caps/standard/*.cpp \
  "$root"/twainds/caps/*.cpp \
  "$root"/base/core/src/*.cpp -L"$build/lib" -lQarnTwainKit -lQarnWinMsg -Wl,-rpath,"$build/lib" \
  -ldl -lpthread -o "$out/fuzz_cap_set"
(cd "$out" && LOCALAPPDATA=$out/local QARN_REGISTRY=$out/none.ini \
   ./fuzz_cap_set -max_total_time="$seconds" -print_final_stats=1 "$@" \
   corpus "$root/twainds/fuzz/seeds-caps")
