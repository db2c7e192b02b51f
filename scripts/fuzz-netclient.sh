#!/usr/bin/env bash
# Fuzzes the network client with libFuzzer under ASan and UBSan:
# scripts/fuzz-netclient.sh [SECONDS per target, default 60] [extra libFuzzer arguments...]
#   fuzz_replies         the readers of server replies (report server, package lists, partner
#                        login, MES) and the SMB URL reader; seeds in netclient/fuzz/seeds/
#   fuzz_reply_transfer  whole HTTP replies from a loopback server, collected and decoded as the
#                        client collects an answer: the size bound holds after decompression;
#                        seeds in netclient/fuzz/seeds_reply_transfer/
# Outside CI. The second target links the log and base libraries of the normal build in build/.
# The corpora it grows and any crash files stay in build-fuzz/netclient/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
out=$root/build-fuzz/netclient
lib=$root/build/lib
mkdir -p "$out/corpus" "$out/corpus_reply_transfer"
[ -f "$lib/libQarnBase.so" ] && [ -f "$lib/libQarnCommonLog.so" ] || "$root/scripts/build.sh" "$root/build"
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/netclient/src" -I"$root/netclient/include" -I"$root/base/include"
       -I"$root/log/include")
clang++ "${flags[@]}" \
  "$root/netclient/fuzz/fuzz_replies.cpp" "$root/netclient/src/replies.cpp" \
  "$root/netclient/src/smb_url.cpp" $(pkg-config --cflags --libs libcjson) \
  -o "$out/fuzz_replies"
clang++ "${flags[@]}" \
  "$root/netclient/fuzz/fuzz_reply_transfer.cpp" "$root/netclient/src/request.cpp" \
  $(pkg-config --cflags --libs libcurl) -L"$lib" -Wl,-rpath,"$lib" -lQarnCommonLog -lQarnBase \
  -lpthread -o "$out/fuzz_reply_transfer"
(cd "$out" && ./fuzz_replies -max_total_time="$seconds" -print_final_stats=1 "$@" \
   corpus "$root/netclient/fuzz/seeds")
(cd "$out" && ./fuzz_reply_transfer -max_total_time="$seconds" -print_final_stats=1 "$@" \
   corpus_reply_transfer "$root/netclient/fuzz/seeds_reply_transfer")
