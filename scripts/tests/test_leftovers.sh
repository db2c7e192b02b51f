#!/usr/bin/env bash
# The leftovers check of scripts/test.sh (checked_run in scripts/test-stages.sh, over
# scripts/test-leftovers.sh) and the session wrapper (cmake/test-session.sh), on a build of
# three small tests of their own: a test that ctest kills on its time-out fails the run on what
# it left in its own folders, and that goes; what a killed test left before goes when the tests
# run again; a test that writes into the home or XDG folders of the user running the suite
# fails the run on it.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# The tests' own folders are those below /tmp/qarn-test-*, as the build makes them.
case ${TMPDIR:-} in /tmp/qarn-test-*) base=$TMPDIR ;; *) base=/tmp ;; esac
work=$(mktemp -d "$base/qarn-test-leftovers.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
passed=0
check() {
    if eval "$2"; then
        passed=$((passed + 1))
    else
        echo "FAIL: $1 (status $status): $out" >&2
        failures=$((failures + 1))
    fi
}

build=$work/build
own=$work/own
mkdir -p "$build" "$own/run" "$work/home"
chmod 0700 "$own/run"
session=$root/cmake/test-session.sh
cat >"$build/CTestTestfile.cmake" <<CTEST
add_test(killed "$session" /bin/sh -c [=[touch "\$TMPDIR/left-by-killed"; sleep 5]=])
add_test(passes "$session" /bin/true)
add_test(writes_home "$session" /bin/sh -c [=[mkdir -p "\$HOME/.local/share/qarn-probe"]=])
set_tests_properties(killed passes writes_home PROPERTIES TIMEOUT 1
  ENVIRONMENT "TMPDIR=$own;XDG_RUNTIME_DIR=$own/run")
CTEST

# checked_run on the small build with ctest ARGS..., as the user whose home is the work folder's.
run() {
    out=$(env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME \
        -u XDG_DOCUMENTS_DIR -u XDG_RUNTIME_DIR -u LOCALAPPDATA HOME="$work/home" \
        bash -c 'root=$1; shift; source "$root/scripts/test-stages.sh"; checked_run "$@"' run \
        "$root" "$build" ctest --test-dir "$build" "$@" 2>&1)
    status=$?
}

run -R '^killed$'
check "a killed test's file fails the run" '[ $status -ne 0 ] && grep -q "left these behind" <<<"$out" && grep -q "left-by-killed" <<<"$out"'
check "a killed test's file goes after the run" '[ ! -e "$own/left-by-killed" ]'

touch "$own/stale"
run -R '^passes$'
check "a killed test's file from before goes with the next run, which passes" '[ $status -eq 0 ] && [ ! -e "$own/stale" ]'

touch "$own/stale"
out=$(TMPDIR=$own XDG_RUNTIME_DIR=$own/run "$session" /bin/sh -c '[ ! -e "$TMPDIR/stale" ]' 2>&1)
status=$?
check "the session wrapper starts a test on empty folders" '[ $status -eq 0 ]'

run -R '^writes_home$'
check "a write into the home's data folder fails the run" '[ $status -ne 0 ] && grep -q "qarn-probe" <<<"$out"'

# A listing that cannot read the build's tests would see nothing left: the run fails on it.
out=$(bash -c 'root=$1; source "$root/scripts/test-stages.sh"; checked_run "$2" true' run \
    "$root" "$work/no-build" 2>&1)
status=$?
check "a run whose leftovers cannot be listed fails, saying so" \
    '[ $status -ne 0 ] && grep -q "could not list" <<<"$out"'

# Other programs make and remove entries in /tmp while the listing reads it (this test runs
# beside the others): an entry gone before the listing looks at it is no error. The entry's name
# is none the listing looks for, so another suite's check never counts it; the churn ends after
# a whole turn (a killed loop could leave its last entry behind), or with the test.
churn=/tmp/leftovers-churn.$$
(
    while [ ! -e "$work/stop-churn" ] && kill -0 $$ 2>/dev/null; do
        mkdir "$churn" 2>/dev/null
        rmdir "$churn" 2>/dev/null
    done
) &
churner=$!
raced=0
for _ in $(seq 40); do
    err=$("$root/scripts/test-leftovers.sh" "$build" 2>&1 >/dev/null) || raced=$((raced + 1))
    [ -z "$err" ] || { raced=$((raced + 1)); out=$err; }
done
touch "$work/stop-churn"
wait "$churner" 2>/dev/null
rmdir "$churn" 2>/dev/null
status=$raced
check "the listing holds while entries in /tmp come and go" '[ $raced -eq 0 ]'

echo "leftovers: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
