# Sourced by the scripts/fuzz-*.sh. The fuzz targets are the project's own CMake targets
# (fuzz_<name>, see qarn_fuzz_target in cmake/Qarn.cmake): the normal build links them with a
# replay main and ctest replays their seeds; here the same targets are built in a clang tree,
# build-fuzz/ (QARN_LIBFUZZER=ON, everything with ASan, UBSan and the fuzzer's coverage), and
# linked with libFuzzer. FUZZ_BUILD_JOBS (default 6) bounds the build.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_tree=${FUZZ_TREE:-$root/build-fuzz}
fuzz_failed=()

# fuzz_build NAME...: configures the tree once and builds the targets fuzz_NAME.
fuzz_build() {
  if [ ! -f "$fuzz_tree/build.ninja" ]; then
    local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    # The libraries link the sanitizers' shared runtime, as they are linked without undefined
    # symbols; the programs find it through their run path.
    local runtime
    runtime=$(dirname "$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)")
    local link="-fsanitize=address,undefined -shared-libasan -Wl,-rpath,$runtime"
    CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQARN_LIBFUZZER=ON -DQARN_BENCH=OFF "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
      "-DCMAKE_EXE_LINKER_FLAGS=$link" "-DCMAKE_SHARED_LINKER_FLAGS=$link" \
      "-DCMAKE_MODULE_LINKER_FLAGS=$link" >/dev/null
  fi
  cmake --build "$fuzz_tree" -j "${FUZZ_BUILD_JOBS:-6}" --target "${@/#/fuzz_}"
}

# fuzz_run NAME SECONDS SEEDS [libFuzzer arguments...]: fuzzes from the seeds (a folder, or
# folders joined by ":") into the growing corpus build-fuzz/corpus/NAME; findings land in
# build-fuzz/findings/NAME/. A finding is noted and the next target still runs; fuzz_finish
# fails the script when any target found one.
fuzz_run() {
  local name=$1 seconds=$2 seeds
  IFS=: read -r -a seeds <<< "$3"
  shift 3
  local corpus=$fuzz_tree/corpus/$name findings=$fuzz_tree/findings/$name
  mkdir -p "$corpus" "$findings"
  # The shared runtime is among the program's first libraries, not the very first.
  if ! (cd "$findings" && QARN_REGISTRY=$findings/no-registry.ini LOCALAPPDATA=$findings/local \
          ASAN_OPTIONS=${ASAN_OPTIONS:-verify_asan_link_order=0} \
          "$fuzz_tree/bin/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=4096 \
          -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus" "${seeds[@]}"); then
    fuzz_failed+=("$name")
  fi
}

fuzz_finish() {
  if [ ${#fuzz_failed[@]} -gt 0 ]; then
    echo "findings in: ${fuzz_failed[*]} (see $fuzz_tree/findings/)" >&2
    return 1
  fi
}
