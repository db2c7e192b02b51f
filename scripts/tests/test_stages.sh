#!/usr/bin/env bash
# The decisions of scripts/test.sh's stage on a machine in use (scripts/test-stages.sh): where
# the machine cannot give that run (no peers folder, no private mount namespace, not root) the
# stage says "skipped:" and why and the run goes on; it fails only when the run is required.
# Nothing here runs the suite: each case stops before the run would start.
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
cp "$root/scripts/test-stages.sh" "$root/scripts/test-busy-machine.sh" "$work/tree/scripts/"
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

echo "stages: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
