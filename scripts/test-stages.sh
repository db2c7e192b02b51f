# The stages of scripts/test.sh that decide something, as functions: sourced by it, and by their
# test (scripts/tests/test_stages.sh). Needs $root, the source tree.

# Runs a command that runs a build's tests (ctest, or the run on a machine in use) and fails
# when the tests left a file behind: what scripts/test-leftovers.sh lists after the run must
# have been there before it. The tests' own folders are emptied before the run and after it:
# what a test that ctest killed on its time-out left there (in an earlier run, or in this one,
# which then fails on it) goes.
#
#   checked_run BUILD COMMAND [ARGUMENTS...]
checked_run() {
  local build=$1
  shift
  local before after
  before=$(mktemp)
  after=$(mktemp)
  "$root/scripts/test-leftovers.sh" --clear "$build"
  # A listing that failed would hide what the tests left: the run fails on it.
  local listed=1
  "$root/scripts/test-leftovers.sh" "$build" >"$before" || listed=
  local status=0
  "$@" || status=$?
  "$root/scripts/test-leftovers.sh" "$build" >"$after" || listed=
  local left
  left=$(comm -13 <(sort "$before") <(sort "$after"))
  rm -f "$before" "$after"
  if [ -z "$listed" ]; then
    echo "== The leftovers check could not list what the tests left (above)" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  if [ -n "$left" ]; then
    echo "== The tests left these behind:" >&2
    echo "$left" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  "$root/scripts/test-leftovers.sh" --clear "$build"
  return "$status"
}

# ctest on a build, checked for leftovers.
checked_ctest() {
  local build=$1
  shift
  checked_run "$build" ctest --test-dir "$build" "$@"
}

# The build's tests again as on a machine in use (scripts/test-busy-machine.sh), in CI
# (CI=true) or when QARN_BUSY_MACHINE=required. Where the machine cannot give that run (not
# root, no peers folder, no private mount namespace) the stage says "skipped:" and why and
# succeeds, unless QARN_BUSY_MACHINE=required; QARN_BUSY_MACHINE=off skips it always.
#
#   busy_machine_stage BUILD [ctest arguments...]
busy_machine_stage() {
  local build=$1
  shift
  local mode=${QARN_BUSY_MACHINE:-}
  case $mode in
    '' | required | off) ;;
    *)
      echo "QARN_BUSY_MACHINE=$mode: use required or off" >&2
      return 2
      ;;
  esac
  if [ "$mode" = off ]; then
    echo "skipped: the tests on a machine in use (QARN_BUSY_MACHINE=off)"
    return 0
  fi
  [ "${CI:-}" = true ] || [ "$mode" = required ] || return 0
  local why status=0
  why=$("$root/scripts/test-busy-machine.sh" --check "$build" 2>&1) || status=$?
  why=${why#test-busy-machine: cannot run here: }
  if [ "$status" -eq 77 ]; then
    if [ "$mode" = required ]; then
      echo "== The tests on a machine in use cannot run (QARN_BUSY_MACHINE=required): $why" >&2
      return 1
    fi
    echo "skipped: the tests on a machine in use: $why"
    return 0
  fi
  if [ "$status" -ne 0 ]; then
    echo "$why" >&2
    return "$status"
  fi
  echo "== The same tests on a machine in use"
  checked_run "$build" "$root/scripts/test-busy-machine.sh" "$build" "$@"
}
