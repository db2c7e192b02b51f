# Sourced by the run scripts once $probe is set: the manager twain-probe runs under. Ours by
# default; the library $QARN_TEST_TWAIN_DSM names when set (the reference Linux manager, whose
# sources folder, this build's, is built in). The probe counts memory handles only under ours.
if [ -n "${QARN_TEST_TWAIN_DSM:-}" ]; then
  if [ ! -f "$QARN_TEST_TWAIN_DSM" ]; then
    echo "SKIP: the reference TWAIN manager is not built: ../shared/peers is not beside the source tree"
    exit 77
  fi
  export QARN_TEST_PROBE=$probe
  probe=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/probe_under_manager.sh
fi
# Every memory handle freed, where the probe can tell.
expect_handles_freed() { [ -n "${QARN_TEST_TWAIN_DSM:-}" ] || expect "live handles: 0"; }
