#!/usr/bin/env bash
# The whole application while it plays: build/solvane (panel window shown, Focus started from the
# keyboard) against gst-play-1.0 on the same shipped file, 30 s of steady playback each, in the
# same run. Prints CPU seconds and peak RSS of each process and the ratios.
set -u
source "$(dirname "$0")/../scripts/lib/common.sh"
source "$SOLVANE_ROOT/scripts/lib/session.sh"

seconds=${1:-30}
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM:/{print $2}' "/proc/$1/status"; }
# Lets process $1 settle, sets cpu to the ticks it spends over $seconds and peak to its peak
# RSS in kB, and stops it.
measure_steady() {
  sleep 3
  local start
  start=$(cpu_ticks "$1")
  sleep "$seconds"
  cpu=$(( $(cpu_ticks "$1") - start ))
  peak=$(peak_kb "$1")
  kill "$1"; wait "$1" 2>/dev/null
}

solvane_session_start || { echo "could not start the bench session" >&2; exit 1; }
export DISPLAY=$SOLVANE_TEST_DISPLAY

QT_QPA_PLATFORM=xcb "$SOLVANE_BUILD_DIR/solvane" >/dev/null 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Solvane$' | head -n 1)
xdotool windowfocus --sync "$window"
sleep 1
xdotool key space
# The file the app plays, so that gst-play-1.0 plays the same one.
file=""
for _ in $(seq 1 50); do
  file=$(ls -l "/proc/$app/fd" 2>/dev/null | grep -o '/[^ ]*PreviewAudio/[^ ]*\.m4a' | head -n 1)
  [ -n "$file" ] && break
  sleep 0.2
done
if [ -z "$file" ]; then
  echo "app_playback.sh: the application did not start a track" >&2
  kill "$app"; solvane_session_stop; exit 1
fi
measure_steady "$app"
app_cpu=$cpu app_peak=$peak

gst-play-1.0 --quiet --no-interactive "$file" >/dev/null 2>&1 &
measure_steady $!
ref_cpu=$cpu ref_peak=$peak
solvane_session_stop

awk -v a="$app_cpu" -v r="$ref_cpu" -v t="$ticks" -v ap="$app_peak" -v rp="$ref_peak" \
    -v s="$seconds" -v f="$(basename "$file")" 'BEGIN {
  printf "whole application, %d s of steady playback of %s\n", s, f
  printf "%-16s %10s %12s\n", "", "CPU s", "peak RSS"
  printf "%-16s %10.2f %9.1f MB\n", "solvane", a / t, ap / 1024
  printf "%-16s %10.2f %9.1f MB\n", "gst-play-1.0", r / t, rp / 1024
  printf "ratio CPU %.2f (goal <= 1.3), peak RSS %.1f MB (goal <= 75 MB)\n", (r > 0 ? a / r : 0), ap / 1024
}'
