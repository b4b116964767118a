#!/usr/bin/env bash
# Start-up figures of build/solvane beside a bare Qt tray program, in one run: exec -> tray item
# on the bus, and activation -> popup shown, for a click as the icon appears and one 0.5 s later;
# 10 warm runs each (2 with SOLVANE_BENCH_SHORT=1) under Xvfb with a tray watcher of the probe's
# own, in a private session.
set -u
source "$(dirname "$0")/../scripts/lib/common.sh"
source "$SOLVANE_ROOT/scripts/lib/session.sh"

probe="$SOLVANE_BUILD_DIR/bench/startup/startup_probe"
runs=10
[ "${SOLVANE_BENCH_SHORT:-0}" = 1 ] && runs=2
if [ ! -x "$probe" ]; then
  echo "startup.sh: $probe is not built" >&2
  exit 1
fi
solvane_session_start || { echo "could not start the bench session" >&2; exit 1; }
DISPLAY=$SOLVANE_TEST_DISPLAY QT_QPA_PLATFORM=offscreen "$probe" "${1:-$runs}"
rc=$?
solvane_session_stop
exit $rc
