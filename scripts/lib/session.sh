# A private desktop session for the tests: its own HOME and XDG folders, a D-Bus session bus,
# a PulseAudio server with a null sink, and an X server. Sourced, not run.
# solvane_session_start exports the environment; solvane_session_stop ends, by PID, what it started.

SOLVANE_SESSION_PIDS=()

solvane_session_start() {
  SOLVANE_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/solvane-session.XXXXXX")
  export HOME=$SOLVANE_SESSION_DIR/home
  export XDG_RUNTIME_DIR=$SOLVANE_SESSION_DIR/runtime
  export XDG_CONFIG_HOME=$HOME/.config
  export XDG_CACHE_HOME=$HOME/.cache
  export XDG_DATA_HOME=$HOME/.local/share
  export XDG_STATE_HOME=$HOME/.local/state
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  unset DBUS_SYSTEM_BUS_ADDRESS SESSION_MANAGER
  export LANG=C.UTF-8
  unset LANGUAGE LC_ALL LC_MESSAGES

  local out
  out=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 \
        --address="unix:path=$XDG_RUNTIME_DIR/bus") || return 1
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
  SOLVANE_SESSION_PIDS+=("$(echo "$out" | sed -n 2p)")

  # PulseAudio refuses nothing here but warns when run as root; its runtime folder is ours.
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit \
    --load="module-null-sink sink_name=nullsink" \
    --load="module-native-protocol-unix" >"$SOLVANE_SESSION_DIR/pulse.log" 2>&1 &
  SOLVANE_SESSION_PIDS+=("$!")
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  export PULSE_SINK=nullsink
  local i
  for i in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl set-default-sink nullsink >/dev/null 2>&1

  # Tests that need a real X server read its display from SOLVANE_TEST_DISPLAY;
  # everything else runs on Qt's offscreen platform.
  # -noreset: without it the server resets, refusing connections meanwhile, whenever its last
  # client leaves, so a program started just after another one quit could not open the display.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset \
    3>"$SOLVANE_SESSION_DIR/display" >"$SOLVANE_SESSION_DIR/xvfb.log" 2>&1 &
  SOLVANE_SESSION_PIDS+=("$!")
  local display=""
  for i in $(seq 1 100); do
    display=$(tr -dc '0-9' <"$SOLVANE_SESSION_DIR/display" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.1
  done
  export SOLVANE_TEST_DISPLAY=:$display
  unset DISPLAY WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=offscreen
  trap solvane_session_stop EXIT
}

solvane_session_stop() {
  local pid
  for pid in "${SOLVANE_SESSION_PIDS[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${SOLVANE_SESSION_PIDS[@]}"; do
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
  done
  SOLVANE_SESSION_PIDS=()
  [ -n "${SOLVANE_SESSION_DIR:-}" ] && rm -rf "$SOLVANE_SESSION_DIR"
  SOLVANE_SESSION_DIR=
}
