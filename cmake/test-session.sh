#!/bin/sh
# Runs one test program as a session of its own and leaves its folders as it found them: the
# temp folder ($TMPDIR, /tmp/qarn-test-<hash>) and the private runtime folder in it
# ($XDG_RUNTIME_DIR, .../run), made when the build was configured, are emptied when the program
# ends, whatever it gave (device lock files, the libraries' own temp folders and whatever a
# failed test could not remove), and before it starts (what a run of it that ctest killed on its
# time-out, this wrapper with it, left). The program's exit status is the test's.
empty_folders() {
  case "$TMPDIR" in
    /tmp/qarn-test-*)
      chmod -R u+rwX "$TMPDIR" 2>/dev/null
      find "$TMPDIR" -mindepth 1 -maxdepth 1 ! -name run -exec rm -rf {} + 2>/dev/null
      [ -d "$TMPDIR/run" ] && find "$TMPDIR/run" -mindepth 1 -maxdepth 1 -exec rm -rf {} + 2>/dev/null
      ;;
  esac
}
empty_folders
"$@"
status=$?
empty_folders
exit $status
