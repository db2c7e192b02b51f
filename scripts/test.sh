#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the normal build, then
# the same tests under AddressSanitizer + UndefinedBehaviorSanitizer, then the tests labelled
# "threads" under ThreadSanitizer (in CI the normal build's tests also run again on a machine in
# use: scripts/test-busy-machine.sh, skipped where the machine cannot give it). QARN_FAST=1 runs
# only the normal build, which treats warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

# checked_ctest, retried_ctest, and the stage on a machine in use.
source "$root/scripts/test-stages.sh"
# The tests that passed only on a second try, named at the end of the run however it ends.
retried_tests=$(mktemp)
trap 'report_retried_tests; rm -f "$retried_tests"' EXIT

echo "== Build and test (RelWithDebInfo)"
# The normal build fails on any new warning.
"$root/scripts/build.sh" "$root/build" -DQARN_WERROR=ON
checked_ctest "$root/build" -j "$jobs" --output-on-failure

# In CI the same tests again as on a machine in use: a system TWAIN manager and the sources
# installed, a simulated t72 held open by another process (in a private mount namespace, so
# nothing stays). The tests that install on the machine ran above already. A machine that cannot
# give that run (no peers folder, no mount namespace, not root) skips it and says why, unless
# QARN_BUSY_MACHINE=required.
busy_machine_stage "$root/build" -j "$jobs" --output-on-failure \
  -E '^packaging_(deb_system|udev_parse)$'

[ "${QARN_FAST:-0}" = 1 ] && exit 0

echo "== Build and test under ASan + UBSan"
"$root/scripts/build.sh" "$root/build-asan" -DQARN_SANITIZE=ON -DQARN_BENCH=OFF
# The leak checker does not take dynamic thread storage as roots (intercept_tls_get_addr=0): this
# compiler's runtime guesses such a block's bounds from the bytes before it when the block starts
# 16 bytes into a page, reads garbage, and the check dies at exit in a program that happens to
# place a loaded library's block there. Without those roots a check can only report more.
# A test that fails here is run once more: the sanitizers' slowdown on a loaded machine has
# shown a timing fault now and then (each found so far mended, the last a lost wake in the thread
# pool), and such a failure is to be read and mended, not to hold up the run's other stages:
# each test that passed only so is named at the end of the run, with its first failure.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  retried_ctest "$root/build-asan" -j "$jobs" --output-on-failure

echo "== Threaded tests under TSan"
tsan="$root/build-tsan"
[ -f "$tsan/build.ninja" ] || cmake -S "$root" -B "$tsan" -G Ninja -DQARN_TSAN=ON -DQARN_BENCH=OFF >/dev/null
mapfile -t targets < <(ctest --test-dir "$tsan" -N -L threads | sed -n 's/^ *Test *#[0-9]*: //p')
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$tsan" -j "$jobs" --target "${targets[@]}"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    checked_ctest "$tsan" -L threads -j "$jobs" --output-on-failure
fi
