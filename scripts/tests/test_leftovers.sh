#!/usr/bin/env bash
# The leftovers check of scripts/test.sh (checked_run in scripts/test-stages.sh, over
# scripts/test-leftovers.sh) and the session wrapper (cmake/test-session.sh), on a build of
# small tests of their own: a test that ctest kills on its time-out fails the run on what it left
# in its own folders, and that goes; what a killed test left before goes when the tests run
# again; the tests run with a home and XDG folders of their own, and a test that writes into them
# or into the run's temp folder fails the run, however deep; what the user's own programs write
# into the user's folders meanwhile is never judged.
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
user=$work/home
mkdir -p "$build" "$own/run" "$user/.local/share" "$work/tmp"
chmod 0700 "$own/run"
session=$root/cmake/test-session.sh
cat >"$build/CTestTestfile.cmake" <<CTEST
add_test(killed "$session" /bin/sh -c [=[touch "\$TMPDIR/left-by-killed"; sleep 5]=])
add_test(passes "$session" /bin/true)
add_test(writes_data "$session" /bin/sh -c [=[mkdir -p "\$HOME/.local/share/qarn-probe"]=])
add_test(writes_deep_config "$session" /bin/sh -c [=[mkdir -p "\$XDG_CONFIG_HOME/Tervana/Scanner/t72" && : >"\$XDG_CONFIG_HOME/Tervana/Scanner/t72/settings.ini"]=])
add_test(writes_home "$session" /bin/sh -c [=[: >"\$HOME/.qarn-probe"]=])
add_test(writes_run_temp "$session" /bin/sh -c [=[mkdir "$work/tmp/qarn-des-probe"]=])
add_test(user_program_writes "$session" /bin/sh -c [=[mkdir -p "$user/.local/share/TervanaScan/log/other" && : >"$user/.config-probe"]=])
add_test(own_folders "$session" /bin/sh -c [=[
  for d in "\$HOME" "\$XDG_CONFIG_HOME" "\$XDG_DATA_HOME" "\$XDG_STATE_HOME" "\$XDG_CACHE_HOME" "\$XDG_DOCUMENTS_DIR"; do
    case \$d in "" | "$user"*) echo "not its own: \$d"; exit 1 ;; esac
  done
  [ -z "\$LOCALAPPDATA" ] && [ -d "\$XDG_CONFIG_HOME" ] && [ -d "\$XDG_DATA_HOME" ] && [ -d "\$XDG_CACHE_HOME" ]]=])
set_tests_properties(killed passes writes_data writes_deep_config writes_home writes_run_temp
  user_program_writes own_folders PROPERTIES TIMEOUT 1 ENVIRONMENT "TMPDIR=$own;XDG_RUNTIME_DIR=$own/run")
CTEST

# checked_run on the small build with ctest ARGS..., as the user whose home is $user (with XDG
# folders and local application data set, as some users have them) and whose temp folder is the
# work folder's: other tests' work in /tmp is never seen.
run() {
    out=$(env HOME="$user" XDG_CONFIG_HOME="$user/.config" XDG_DATA_HOME="$user/.local/share" \
        XDG_STATE_HOME="$user/.local/state" XDG_CACHE_HOME="$user/.cache" \
        XDG_DOCUMENTS_DIR="$user/Documents" XDG_RUNTIME_DIR="$user/run" LOCALAPPDATA="$user/local" \
        TMPDIR="$work/tmp" \
        bash -c 'root=$1; shift; source "$root/scripts/test-stages.sh"; checked_run "$@"' run \
        "$root" "$build" ctest --test-dir "$build" --output-on-failure "$@" 2>&1)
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

# The build's shared account folders become the program's own, in its temp folder: two test
# programs never share a log file or settings, each of the three.
shared=$build/testenv
out=$(TMPDIR=$own XDG_RUNTIME_DIR=$own/run LOCALAPPDATA=$shared/local XDG_DATA_HOME=$shared/data \
    XDG_CONFIG_HOME=$shared/config "$session" /bin/sh -c \
    'echo "$LOCALAPPDATA $XDG_DATA_HOME $XDG_CONFIG_HOME"
     [ -d "$LOCALAPPDATA" ] && [ -d "$XDG_DATA_HOME" ] && [ -d "$XDG_CONFIG_HOME" ]' 2>&1)
status=$?
check "the session wrapper gives each program account folders of its own" \
    '[ $status -eq 0 ] && [ "$out" = "$own/home/local $own/home/data $own/home/config" ]'

# A write outside the test's own folders fails the run, which names what was written.
while read -r test left; do
    run -R "^$test\$"
    check "$test fails the run, naming $left" \
        '[ $status -ne 0 ] && grep -q "left these behind" <<<"$out" && grep -q -- "$left\$" <<<"$out"'
done <<'CASES'
writes_data /.local/share/qarn-probe
writes_deep_config /.config/Tervana/Scanner/t72/settings.ini
writes_home /.qarn-probe
writes_run_temp /tmp/qarn-des-probe
CASES
rm -rf "$work/tmp/qarn-des-probe"

run -R '^(own_folders|user_program_writes)$'
check "the tests run with a home and XDG folders of their own, and what the user's programs write meanwhile is not judged" \
    '[ $status -eq 0 ] && [ -d "$user/.local/share/TervanaScan/log/other" ] && [ -e "$user/.config-probe" ]'
left=$(find "$work/tmp" -mindepth 1)
status=0
out=$left
check "the tests' home goes after the run" '[ -z "$left" ]'

# A listing that cannot read the build's tests would see nothing left: the run fails on it.
out=$(bash -c 'root=$1; source "$root/scripts/test-stages.sh"; checked_run "$2" true' run \
    "$root" "$work/no-build" 2>&1)
status=$?
check "a run whose leftovers cannot be listed fails, saying so" \
    '[ $status -ne 0 ] && grep -q "could not list" <<<"$out"'

# Other programs make and remove entries in the temp folder and the home while the listing reads
# them (this test runs beside the others): an entry gone before the listing looks at it is no
# error. The churn, in folders of this test's own, ends after a whole turn, or with the test.
(
    while [ ! -e "$work/stop-churn" ] && kill -0 $$ 2>/dev/null; do
        mkdir "$work/tmp/qarn-churn" "$user/.local/share/churn" 2>/dev/null
        : >"$user/.local/share/churn/entry" 2>/dev/null
        rm -rf "$work/tmp/qarn-churn" "$user/.local/share/churn" 2>/dev/null
    done
) &
churner=$!
raced=0
for _ in $(seq 40); do
    err=$(HOME=$user TMPDIR=$work/tmp "$root/scripts/test-leftovers.sh" "$build" 2>&1 >/dev/null) ||
        raced=$((raced + 1))
    [ -z "$err" ] || { raced=$((raced + 1)); out=$err; }
done
touch "$work/stop-churn"
wait "$churner" 2>/dev/null
status=$raced
check "the listing holds while entries come and go" '[ $raced -eq 0 ]'

echo "leftovers: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
