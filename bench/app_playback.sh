#!/usr/bin/env bash
# The whole application beside its peers, in the same run, $seconds each (30 s; 3 s with
# SOLVANE_BENCH_SHORT=1):
#   playing: build/solvane (panel window shown, Focus started from the keyboard) against
#            gst-play-1.0 on the same shipped file; CPU seconds and peak RSS, and their ratio;
#   paused:  the same two paused (Solvane through MPRIS, gst-play-1.0 from its keyboard);
#   idle:    build/solvane before anything plays, against the bare Qt tray program.
# Paused and idle give CPU seconds and context switches per second (all threads).
set -u
source "$(dirname "$0")/../scripts/lib/common.sh"
source "$SOLVANE_ROOT/scripts/lib/session.sh"

seconds=${1:-30}
[ "${SOLVANE_BENCH_SHORT:-0}" = 1 ] && seconds=${1:-3}
settle=3
[ "${SOLVANE_BENCH_SHORT:-0}" = 1 ] && settle=1
bare="$SOLVANE_BUILD_DIR/bench/startup/bare_tray"
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM:/{print $2}' "/proc/$1/status"; }
# "tid switches" for each thread of process $1.
thread_switches() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '/^(non)?voluntary_ctxt_switches:/{n += $2} END {print tid, n + 0}' \
      "$task/status" 2>/dev/null
  done
}
# Context switches of the threads alive at the end since the start snapshot $2 (a thread born
# in between counts from zero; one that ended in between is not seen).
switches_since() {
  thread_switches "$1" | awk -v before="$2" 'BEGIN {
    n = split(before, lines, "\n")
    for (i = 1; i <= n; i++) { split(lines[i], f, " "); start[f[1]] = f[2] }
  } { total += $2 - ($1 in start ? start[$1] : 0) } END { print total + 0 }'
}
# Lets process $1 settle, then sets cpu (ticks), ctx (context switches) and peak (kB) for the
# next $seconds.
measure() {
  sleep "$settle"
  local cpu0 ctx0
  cpu0=$(cpu_ticks "$1") ctx0=$(thread_switches "$1")
  sleep "$seconds"
  cpu=$(( $(cpu_ticks "$1") - cpu0 )) ctx=$(switches_since "$1" "$ctx0")
  peak=$(peak_kb "$1")
}
stop() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
# The first process named $2 among the descendants of process $1.
descendant_named() {
  local pids=$1 children pid
  while [ -n "$pids" ]; do
    children=""
    for pid in $pids; do
      [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$2" ] && [ "$pid" != "$1" ] && { echo "$pid"; return; }
      children="$children $(pgrep -P "$pid" | tr '\n' ' ')"
    done
    pids=$(echo $children)
  done
}
mpris() {
  dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.solvane \
    /org/mpris/MediaPlayer2 "org.mpris.MediaPlayer2.Player.$1"
}
fail() { echo "app_playback.sh: $1" >&2; solvane_session_stop; exit 1; }

solvane_session_start || { echo "could not start the bench session" >&2; exit 1; }
export DISPLAY=$SOLVANE_TEST_DISPLAY

QT_QPA_PLATFORM=xcb "$SOLVANE_BUILD_DIR/solvane" >/dev/null 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Solvane$' | head -n 1)
[ -n "$window" ] || { stop "$app"; fail "the application's window did not appear"; }
measure "$app"
app_idle_cpu=$cpu app_idle_ctx=$ctx

xdotool windowfocus --sync "$window"
xdotool key space
# The file the app plays, so that gst-play-1.0 plays the same one.
file=""
for _ in $(seq 1 50); do
  file=$(ls -l "/proc/$app/fd" 2>/dev/null | grep -o '/[^ ]*PreviewAudio/[^ ]*\.m4a' | head -n 1)
  [ -n "$file" ] && break
  sleep 0.2
done
[ -n "$file" ] || { stop "$app"; fail "the application did not start a track"; }
measure "$app"
app_cpu=$cpu app_peak=$peak app_ctx=$ctx
mpris Pause || { stop "$app"; fail "the application did not take Pause over MPRIS"; }
measure "$app"
app_paused_cpu=$cpu app_paused_ctx=$ctx
stop "$app"

gst-play-1.0 --quiet --no-interactive "$file" >/dev/null 2>&1 &
ref=$!
measure "$ref"
ref_cpu=$cpu ref_peak=$peak ref_ctx=$ctx
stop "$ref"

# gst-play-1.0 reads its keys from a terminal only: it gets one, fed from a pipe. The terminal's
# shell is named, as the CI user's login shell may be one that runs nothing.
keys=$(mktemp -u "$SOLVANE_SESSION_DIR/keys.XXXXXX")
mkfifo "$keys"
SHELL=/bin/sh script -qfec "exec gst-play-1.0 --quiet $(printf '%q' "$file")" /dev/null \
  <"$keys" >/dev/null 2>&1 &
term=$!
exec 7>"$keys"
ref=""
for _ in $(seq 1 100); do
  ref=$(descendant_named "$term" gst-play-1.0)
  [ -n "$ref" ] && break
  sleep 0.1
done
# A peer that cannot be driven is reported, not a failure of this benchmark.
ref_paused_cpu=-1 ref_paused_ctx=-1 corked=0
if [ -n "$ref" ]; then
  sleep 1
  printf ' ' >&7
  sleep 0.5
  # Paused means its stream is corked at the server.
  corked=$(pactl list sink-inputs 2>/dev/null | grep -c 'Corked: yes')
  measure "$ref"
  ref_paused_cpu=$cpu ref_paused_ctx=$ctx
  kill "$ref" 2>/dev/null
else
  echo "app_playback.sh: gst-play-1.0 did not start in its terminal; its paused figures are left out" >&2
fi
exec 7>&-
stop "$term"

if [ -x "$bare" ]; then
  QT_QPA_PLATFORM=xcb "$bare" >/dev/null 2>&1 &
  peer=$!
  measure "$peer"
  bare_idle_cpu=$cpu bare_idle_ctx=$ctx
  stop "$peer"
else
  bare_idle_cpu=-1 bare_idle_ctx=-1
fi
solvane_session_stop

awk -v a="$app_cpu" -v r="$ref_cpu" -v t="$ticks" -v ap="$app_peak" -v rp="$ref_peak" \
    -v s="$seconds" -v f="$(basename "$file")" \
    -v apc="$app_paused_cpu" -v apx="$app_paused_ctx" -v rpc="$ref_paused_cpu" \
    -v rpx="$ref_paused_ctx" -v aic="$app_idle_cpu" -v aix="$app_idle_ctx" \
    -v bic="$bare_idle_cpu" -v bix="$bare_idle_ctx" -v ax="$app_ctx" -v rx="$ref_ctx" \
    -v corked="$corked" 'BEGIN {
  printf "whole application, %d s each of %s, beside its peers in the same run\n", s, f
  printf "%-26s %10s %14s %12s\n", "playing", "CPU s", "switches/s", "peak RSS"
  printf "%-26s %10.2f %14.1f %9.1f MB\n", "solvane", a / t, ax / s, ap / 1024
  printf "%-26s %10.2f %14.1f %9.1f MB\n", "gst-play-1.0", r / t, rx / s, rp / 1024
  printf "ratio CPU %.2f (goal <= 1.3), peak RSS %.1f MB (goal <= 75 MB)\n", (r > 0 ? a / r : 0), ap / 1024
  printf "%-26s %10s %14s\n", "paused / idle", "CPU s", "switches/s"
  printf "%-26s %10.2f %14.1f\n", "solvane paused", apc / t, apx / s
  if (rpc >= 0)
    printf "%-26s %10.2f %14.1f%s\n", "gst-play-1.0 paused", rpc / t, rpx / s,
           (corked > 0 ? "" : "   (its stream was not seen paused)")
  else
    printf "%-26s %10s %14s\n", "gst-play-1.0 paused", "-", "-"
  printf "%-26s %10.2f %14.1f\n", "solvane idle (window)", aic / t, aix / s
  if (bic >= 0)
    printf "%-26s %10.2f %14.1f\n", "bare Qt tray program idle", bic / t, bix / s
}'
