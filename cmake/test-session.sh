#!/bin/sh
# Runs one test program as a session of its own and leaves its folders as it found them: the
# temp folder ($TMPDIR, /tmp/qarn-test-<hash>) and the private runtime folder in it
# ($XDG_RUNTIME_DIR, .../run), made when the build was configured, are emptied when the program
# ends, whatever it gave (device lock files, the libraries' own temp folders and whatever a
# failed test could not remove), and before it starts (what a run of it that ctest killed on its
# time-out, this wrapper with it, left). The program's exit status is the test's.
# The build's shared account folders (LOCALAPPDATA, XDG_DATA_HOME, XDG_CONFIG_HOME under
# <build>/testenv) become folders of the program's own in its temp folder: a log file another
# test's program holds at the same moment would send this one's lines elsewhere, and settings
# one test leaves would reach the next. A folder a test names itself is left as it is.
empty_folders() {
  case "$TMPDIR" in
    /tmp/qarn-test-*)
      chmod -R u+rwX "$TMPDIR" 2>/dev/null
      find "$TMPDIR" -mindepth 1 -maxdepth 1 ! -name run -exec rm -rf {} + 2>/dev/null
      [ -d "$TMPDIR/run" ] && find "$TMPDIR/run" -mindepth 1 -maxdepth 1 -exec rm -rf {} + 2>/dev/null
      ;;
  esac
}
own_home() {
  case "$TMPDIR" in
    /tmp/qarn-test-*) ;;
    *) return ;;
  esac
  case "${LOCALAPPDATA:-}" in
    */testenv/local) LOCALAPPDATA=$TMPDIR/home/local; mkdir -p "$LOCALAPPDATA"; export LOCALAPPDATA ;;
  esac
  case "${XDG_DATA_HOME:-}" in
    */testenv/data) XDG_DATA_HOME=$TMPDIR/home/data; mkdir -p "$XDG_DATA_HOME"; export XDG_DATA_HOME ;;
  esac
  case "${XDG_CONFIG_HOME:-}" in
    */testenv/config) XDG_CONFIG_HOME=$TMPDIR/home/config; mkdir -p "$XDG_CONFIG_HOME"; export XDG_CONFIG_HOME ;;
  esac
}
empty_folders
own_home
"$@"
status=$?
empty_folders
exit $status
