# The stages of scripts/test.sh that decide something, as functions: sourced by it, and by their
# test (scripts/tests/test_stages.sh). Needs $root, the source tree.

# Runs a command that runs a build's tests (ctest, or the run on a machine in use) with a home
# of its own and fails when the tests left a file behind: what scripts/test-leftovers.sh lists
# after the run must have been there before it. The home (HOME and the XDG folders in it) is made
# empty for the run and removed after it, so that what the user's own programs write into the
# user's folders meanwhile is never judged, and the tests never touch those folders. The tests'
# own temp folders are emptied before the run and after it: what a test that ctest killed on its
# time-out left there (in an earlier run, or in this one, which then fails on it) goes.
#
#   checked_run BUILD COMMAND [ARGUMENTS...]
checked_run() {
  local build=$1
  shift
  local home status=0
  home=$(mktemp -d "${TMPDIR:-/tmp}/qarn-test-home.XXXXXX") || return 1
  mkdir -p "$home/.config" "$home/.local/share" "$home/.local/state" "$home/.cache"
  mkdir -m 0700 "$home/run"
  (
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
      XDG_STATE_HOME=$home/.local/state XDG_CACHE_HOME=$home/.cache \
      XDG_DOCUMENTS_DIR=$home/Documents XDG_RUNTIME_DIR=$home/run
    # Local application data follows the data folder, as for a user who does not set it.
    unset LOCALAPPDATA
    checked_in_home "$build" "$@"
  ) || status=$?
  chmod -R u+rwX "$home" 2>/dev/null
  rm -rf "$home"
  return "$status"
}

# checked_run's check, in the home the run has.
checked_in_home() {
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

# checked_ctest with a second try for each test that fails: a test that passes on it passes the
# run, but is written to the file $retried_tests (when set) with its first failure, ctest's result
# line and the end of the output, for the end of the run (report_retried_tests). ctest's own
# output is shown as it comes.
#
#   retried_ctest BUILD [ctest arguments...]
retried_ctest() {
  local build=$1
  shift
  local log status=0
  log=$(mktemp)
  checked_ctest "$build" "$@" --repeat until-pass:2 | tee "$log" || status=$?
  [ -z "${retried_tests:-}" ] || first_failures_of_retried "$build" <"$log" >>"$retried_tests"
  rm -f "$log"
  return "$status"
}

# Reads ctest's output (with --output-on-failure and --repeat until-pass) and writes, for each
# test that failed and then passed, its name, the result line of its first try and the last
# lines of that try's output.
first_failures_of_retried() {
  awk -v build="$1" -v keep=20 '
    # The output of the try being read ends: kept as the failure text, without its blank end.
    function flush(   i, first, last, text) {
      if (name == "") return
      last = kept - 1
      while (last >= 0 && last >= kept - keep && lines[last % keep] ~ /^[[:space:]]*$/) last--
      first = kept > keep ? kept - keep : 0
      text = ""
      for (i = first; i <= last; i++) text = text "    " lines[i % keep] "\n"
      output[name] = text
      name = ""
    }
    /^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: / {
      flush()
      line = $0
      sub(/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: /, "", line)
      test = line
      sub(/ .*/, "", test)
      result = line
      sub(/^[^ ]+ \.* */, "", result)
      if (result ~ /^Passed/) {
        if ((test in failed) && !(test in retried)) { retried[test] = 1; order[++n] = test }
      } else if (!(test in failed)) {
        failed[test] = result
        name = test
        kept = 0
      }
      next
    }
    /^ *Start +[0-9]+: / { flush(); next }
    name != "" { lines[kept % keep] = $0; kept++ }
    END {
      flush()
      for (i = 1; i <= n; i++)
        printf "%s (%s): first try %s\n%s", order[i], build, failed[order[i]], output[order[i]]
    }'
}

# Prints what retried_ctest wrote to $retried_tests, if anything.
report_retried_tests() {
  [ -n "${retried_tests:-}" ] && [ -s "$retried_tests" ] || return 0
  echo "== These tests passed only on a second try (a fault to read and mend):"
  cat "$retried_tests"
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
