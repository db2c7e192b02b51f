#!/usr/bin/env bash
# The decisions of scripts/test.sh's stages (scripts/test-stages.sh): where the machine cannot
# give the run on a machine in use (no peers folder, no private mount namespace, not root) the
# stage says "skipped:" and why and the run goes on; it fails only when the run is required.
# Nothing here runs the suite: each case stops before the run would start. A stage that gives
# each failing test a second try names, at the end, every test that passed only on it, with its
# first failure (on a small build of its own).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/test-stages.XXXXXX")
chmod 0755 "$work"
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

# The scripts in a tree of their own that every user may read (the cases run as another user
# too), a build folder of no tests, an empty peers folder and one with the manager's build
# script.
mkdir -p "$work/tree/scripts" "$work/build" "$work/no-peers" "$work/peers"
cp "$root/scripts/test-stages.sh" "$root/scripts/test-busy-machine.sh" \
    "$root/scripts/test-leftovers.sh" "$work/tree/scripts/"
chmod -R a+rX "$work/tree"
root=$work/tree
printf '#!/bin/sh\nexit 0\n' >"$work/peers/build-twain-dsm.sh"
chmod 0755 "$work/peers/build-twain-dsm.sh"

# stage ENV... -- [PREFIX...]: runs the stage in a shell of its own with the variables given
# (and none of the caller's CI settings, nor the mark of a run already inside the stage's
# namespace, which this test is when the stage runs the suite), through PREFIX (setpriv,
# runuser), and sets $out and $status.
stage() {
    local env=()
    while [ "$1" != -- ]; do
        env+=("$1")
        shift
    done
    shift
    out=$("$@" env -u CI -u QARN_BUSY_MACHINE -u QARN_BUSY_MACHINE_INSIDE -u QARN_TWAIN_PEERS "${env[@]}" bash -c '
        root=$1
        source "$root/scripts/test-stages.sh"
        busy_machine_stage "$2" -j 1' stage "$root" "$work/build" 2>&1)
    status=$?
}

# expect NAME STATUS TEXT: the last stage gave STATUS and said TEXT (a grep pattern; empty: said
# nothing).
expect() {
    local name=$1 want=$2 text=$3 ok=1
    [ "$status" -eq "$want" ] || ok=
    if [ -z "$text" ]; then
        [ -z "$out" ] || ok=
    else
        grep -q -- "$text" <<<"$out" || ok=
    fi
    if [ -n "$ok" ]; then
        passed=$((passed + 1))
    else
        echo "FAIL: $name: status $status (wanted $want), said: $out" >&2
        failures=$((failures + 1))
    fi
}

stage QARN_TWAIN_PEERS="$work/no-peers" -- 
expect "not asked outside CI" 0 ""

stage CI=true QARN_TWAIN_PEERS="$work/no-peers" --
expect "CI without the peers folder" 0 "^skipped: .*build-twain-dsm.sh is missing (set QARN_TWAIN_PEERS"

stage CI=true QARN_BUSY_MACHINE=required QARN_TWAIN_PEERS="$work/no-peers" --
expect "required without the peers folder" 1 "cannot run (QARN_BUSY_MACHINE=required)"

stage CI=true QARN_BUSY_MACHINE=off QARN_TWAIN_PEERS="$work/peers" --
expect "turned off" 0 "^skipped: .*QARN_BUSY_MACHINE=off"

stage CI=true QARN_BUSY_MACHINE=sometimes --
expect "an unknown mode" 2 "use required or off"

if [ "$(id -u)" -eq 0 ]; then
    # A container without CAP_SYS_ADMIN: no private mount namespace.
    stage CI=true QARN_TWAIN_PEERS="$work/peers" -- setpriv --bounding-set -sys_admin
    expect "CI without a mount namespace" 0 "^skipped: .*no private mount namespace"

    stage CI=true QARN_BUSY_MACHINE=required QARN_TWAIN_PEERS="$work/peers" -- \
        setpriv --bounding-set -sys_admin
    expect "required without a mount namespace" 1 "no private mount namespace"

    # A CI runner that is not root.
    stage CI=true QARN_TWAIN_PEERS="$work/peers" -- \
        setpriv --reuid=nobody --regid=nogroup --clear-groups
    expect "CI as a user" 0 "^skipped: .*needs root"
else
    echo "as a user: the cases of root's capabilities are not run"
    stage CI=true QARN_TWAIN_PEERS="$work/peers" --
    expect "CI as a user" 0 "^skipped: .*needs root"
fi

# A build of tests that fail their first try (by a failure, by a hang) and pass the second, one
# that passes, and one that always fails.
mkdir -p "$work/retried" "$work/tries" "$work/tmp"
cat >"$work/retried/CTestTestfile.cmake" <<CTEST
add_test(fails_once /bin/sh -c [=[[ -e "$work/tries/fails_once" ] && exit 0; : >"$work/tries/fails_once"; echo "expected 3, got 4"; exit 1]=])
add_test(hangs_once /bin/sh -c [=[[ -e "$work/tries/hangs_once" ] && exit 0; : >"$work/tries/hangs_once"; echo "waiting for the task"; exec sleep 60]=])
add_test(passes /bin/true)
add_test(always_fails /bin/sh -c [=[echo "never passes"; exit 1]=])
set_tests_properties(hangs_once PROPERTIES TIMEOUT 3)
CTEST

# retried_ctest on that build with ctest ARGS..., then what the end of the run says; in a temp
# folder of its own, where the leftovers check sees no other tests' work.
retried() {
    rm -f "$work/tries/"*
    out=$(TMPDIR=$work/tmp bash -c 'set -euo pipefail; root=$1; shift
        source "$root/scripts/test-stages.sh"
        retried_tests=$(mktemp)
        status=0
        retried_ctest "$@" || status=$?
        echo "== the end of the run"
        report_retried_tests
        rm -f "$retried_tests"
        exit "$status"' retried "$root" "$work/retried" -j 4 --output-on-failure "$@" 2>&1)
    status=$?
}
# said_after_end TEXT: the end of the run said TEXT (a grep pattern).
said_after_end() { sed -n '/^== the end of the run$/,$p' <<<"$out" | grep -q -- "$1"; }

retried -E always_fails
ok=1
[ "$status" -eq 0 ] || ok=
said_after_end "^== These tests passed only on a second try" || ok=
said_after_end "^fails_once (.*): first try \*\*\*Failed" || ok=
said_after_end "^ *expected 3, got 4$" || ok=
said_after_end "^hangs_once (.*): first try \*\*\*Timeout" || ok=
said_after_end "^ *waiting for the task$" || ok=
! said_after_end "^passes" || ok=
if [ -n "$ok" ]; then
    passed=$((passed + 1))
else
    echo "FAIL: the tests that passed on their second try are named at the end: status $status, said: $out" >&2
    failures=$((failures + 1))
fi

retried -R '^(passes|always_fails)$'
ok=1
[ "$status" -ne 0 ] || ok=
! said_after_end "second try" || ok=
if [ -n "$ok" ]; then
    passed=$((passed + 1))
else
    echo "FAIL: a test that fails both tries fails the run and is not named as retried: status $status, said: $out" >&2
    failures=$((failures + 1))
fi

echo "stages: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
