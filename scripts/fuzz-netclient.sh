#!/usr/bin/env bash
# Fuzzes the network client's readers of server replies (report server, package lists, partner
# login, MES) and its SMB URL reader with libFuzzer under ASan and UBSan:
# scripts/fuzz-netclient.sh [SECONDS, default 60] [extra libFuzzer arguments...]
# Outside CI. Starts from the seeds in netclient/fuzz/seeds/; the corpus it grows and any crash
# files stay in build-fuzz/netclient/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/netclient
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/netclient/src" -I"$root/netclient/include" -I"$root/base/include" \
  "$root/netclient/fuzz/fuzz_replies.cpp" "$root/netclient/src/replies.cpp" \
  "$root/netclient/src/smb_url.cpp" $(pkg-config --cflags --libs libcjson) \
  -o "$out/fuzz_replies"
(cd "$out" && ./fuzz_replies -max_total_time="$seconds" -print_final_stats=1 "$@" \
   corpus "$root/netclient/fuzz/seeds")
