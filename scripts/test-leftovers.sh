#!/usr/bin/env bash
# Lists what a build's tests may leave behind: the entries in each test's temp and runtime
# folders (its TMPDIR and XDG_RUNTIME_DIR below /tmp, made when the build is configured) and, in
# /tmp itself, the
# entries named as our tests name their folders. scripts/test.sh lists them before and after
# each run of the tests and fails on what is new.
#
#   scripts/test-leftovers.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: test-leftovers.sh BUILD_DIR}
mapfile -t folders < <(ctest --test-dir "$build" --show-only=json-v1 |
  grep -o '"\(TMPDIR\|XDG_RUNTIME_DIR\)=/tmp/[^"]*"' | sed 's/^"[A-Z_]*=//; s/"$//' | sort -u)
for f in "${folders[@]}"; do
  [ -d "$f" ] && find "$f" -mindepth 1 -maxdepth 1 ! -path "$f/run"
done
# Folders a test made in /tmp instead of its own temp folder; other builds' test folders are
# theirs.
find /tmp -mindepth 1 -maxdepth 1 ! -name 'qarn-test-*' \( -name 'qarn-*' -o -name 'fwtool-*' \
  -o -name 'settings-*' -o -name 'scanner-core-*' -o -name 'manager-test-*' -o -name 'products.*' \
  -o -name 'runtime-*' \)
exit 0
