#!/usr/bin/env bash
# Lists what a build's tests may leave behind: the entries in each test's temp and runtime
# folders (its TMPDIR and XDG_RUNTIME_DIR below /tmp, made when the build is configured); in the
# temp folder of the run (${TMPDIR:-/tmp}; each test has its own), the entries named as our tests
# name their folders; and everything in the home and XDG folders the tests run with, where a test
# that wrote outside its own folders leaves it. scripts/test.sh gives each run of the tests a home
# of its own, empty but for its XDG folders (checked_run in scripts/test-stages.sh), lists these
# before and after the run and fails on what is new.
#
#   scripts/test-leftovers.sh BUILD_DIR
#   scripts/test-leftovers.sh --clear BUILD_DIR
#
# --clear empties the tests' own temp and runtime folders instead, as the session wrapper
# (cmake/test-session.sh) does when a test ends: what a test that ctest killed on its time-out
# (and its wrapper with it) left there.
set -euo pipefail
clear=
if [ "${1:-}" = --clear ]; then
  clear=1
  shift
fi
build=${1:?usage: test-leftovers.sh [--clear] BUILD_DIR}
# A listing that cannot read the build's tests fails: a check that saw nothing would pass.
tests=$(ctest --test-dir "$build" --show-only=json-v1) ||
  { echo "test-leftovers: cannot list the tests of $build" >&2; exit 1; }
mapfile -t folders < <(grep -o '"\(TMPDIR\|XDG_RUNTIME_DIR\)=/tmp/[^"]*"' <<<"$tests" |
  sed 's/^"[A-Z_]*=//; s/"$//' | sort -u)

if [ -n "$clear" ]; then
  for f in "${folders[@]}"; do
    case $f in /tmp/qarn-test-*) ;; *) continue ;; esac
    [ -d "$f" ] && [ ! -L "$f" ] || continue
    chmod -R u+rwX "$f" 2>/dev/null || true
    find "$f" -mindepth 1 -maxdepth 1 ! -path "$f/run" -exec rm -rf {} + 2>/dev/null || true
  done
  exit 0
fi

# Names only, from the folders' own lists: other programs make and remove entries while this
# runs (the leftovers check's own test runs beside the others), and an entry gone between the
# list and a look at it is no error.
shopt -s nullglob dotglob
for f in "${folders[@]}"; do
  [ -d "$f" ] || continue
  for e in "$f"/*; do
    [ "$e" = "$f/run" ] || printf '%s\n' "$e"
  done
done
# Folders a test made in the run's temp folder instead of its own; other builds' test folders
# (and the runs' homes) are theirs.
tmp=${TMPDIR:-/tmp}
tmp=${tmp%/}
for e in "$tmp"/qarn-* "$tmp"/fwtool-* "$tmp"/settings-* "$tmp"/scanner-core-* \
  "$tmp"/manager-test-* "$tmp"/products.* "$tmp"/runtime-* "$tmp"/twainds-* "$tmp"/twain-probe.*; do
  case $e in "$tmp"/qarn-test-*) ;; *) printf '%s\n' "$e" ;; esac
done
shopt -u nullglob dotglob
# The home and XDG folders, every level: the run's home starts empty. A folder inside one already
# listed is not listed again.
if [ -n "${HOME:-}" ] && [ -d "$HOME" ]; then
  listed=()
  for folder in "$HOME" "${XDG_CONFIG_HOME:-$HOME/.config}" "${XDG_DATA_HOME:-$HOME/.local/share}" \
    "${LOCALAPPDATA:-${XDG_DATA_HOME:-$HOME/.local/share}}" "${XDG_STATE_HOME:-$HOME/.local/state}" \
    "${XDG_DOCUMENTS_DIR:-$HOME/Documents}" "${XDG_CACHE_HOME:-$HOME/.cache}" "${XDG_RUNTIME_DIR:-}"; do
    [ -n "$folder" ] && [ -d "$folder" ] || continue
    folder=${folder%/}
    inside=
    for l in "${listed[@]}"; do
      case $folder/ in "$l"/*) inside=1 ;; esac
    done
    [ -z "$inside" ] || continue
    listed+=("$folder")
    find "$folder" -mindepth 1 2>/dev/null || true
  done
fi
exit 0
