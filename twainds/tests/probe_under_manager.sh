#!/usr/bin/env bash
# twain-probe ($QARN_TEST_PROBE) under the manager $QARN_TEST_TWAIN_DSM names.
exec "$QARN_TEST_PROBE" --dsm "$QARN_TEST_TWAIN_DSM" "$@"
