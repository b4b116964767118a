#!/usr/bin/env bash
# Start-up figures of build/solvane: exec -> tray item on the bus, and activation -> panel
# shown; 10 warm runs under Xvfb with a tray watcher of the probe's own, in a private session.
set -u
source "$(dirname "$0")/../scripts/lib/common.sh"
source "$SOLVANE_ROOT/scripts/lib/session.sh"

probe="$SOLVANE_BUILD_DIR/bench/startup/startup_probe"
if [ ! -x "$probe" ]; then
  echo "startup.sh: $probe is not built" >&2
  exit 1
fi
solvane_session_start || { echo "could not start the bench session" >&2; exit 1; }
DISPLAY=$SOLVANE_TEST_DISPLAY QT_QPA_PLATFORM=offscreen "$probe" "${1:-10}"
rc=$?
solvane_session_stop
exit $rc
