#!/usr/bin/env bash
# Long-use figures of the real player (descriptors, threads, memory over 500 starts, long
# gapless play and a five-minute random soak). Run by scripts/bench in the test session;
# SOLVANE_BENCH_SHORT=1 makes it a few seconds long.
set -u
SOLVANE_BUILD_DIR=${SOLVANE_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}
exec "$SOLVANE_BUILD_DIR/bench/playback_soak"
