#!/usr/bin/env bash
# CPU and context switches of steady play, the player beside gst-play-1.0 on the same file.
set -u
SOLVANE_BUILD_DIR=${SOLVANE_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}
exec "$SOLVANE_BUILD_DIR/bench/playback_buffering"
