#!/usr/bin/env bash
# A private PulseAudio server for the tests: its own folder and socket, one null sink whose monitor records
# what was played. Never the user's session server.
#   pulse-private.sh start DIR   starts it and writes DIR/pulse.env with PULSE_SERVER (the socket) and
#                                FIDELOS_TEST_PULSE_SINK (the null sink's name)
#   pulse-private.sh stop DIR    stops it
# Fails loudly when the server cannot start.
set -euo pipefail

command=${1:?usage: pulse-private.sh start|stop DIR}
dir=${2:?usage: pulse-private.sh start|stop DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
socket="$dir/native"
pidfile="$dir/pulseaudio.pid"
sink="fidelos_null"

running() { [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }
answers() { pactl --server="unix:$socket" info >/dev/null 2>&1; }

case "$command" in
start)
  if running; then
    echo "pulse-private: already running in $dir"
    exit 0
  fi
  mkdir -p "$dir/runtime" "$dir/state"
  chmod 700 "$dir/runtime" "$dir/state"
  rm -f "$socket"
  # -n: none of the system's default modules (no hardware, no session bus); only the socket and the sink.
  # The server runs as root on build machines, where it would otherwise refuse or warn.
  PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state" HOME="$dir" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no --disallow-exit=no \
    --log-target=stderr \
    --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
    --load="module-null-sink sink_name=$sink rate=44100 channels=2" \
    > "$dir/server.log" 2>&1 &
  echo $! > "$pidfile"
  for _ in $(seq 1 100); do
    if answers; then break; fi
    if ! running; then break; fi
    sleep 0.1
  done
  if ! answers; then
    echo "pulse-private: the server did not start; its log follows" >&2
    tail -n 40 "$dir/server.log" >&2 || true
    exit 1
  fi
  pactl --server="unix:$socket" set-default-sink "$sink"
  cat > "$dir/pulse.env" <<ENV
PULSE_SERVER=unix:$socket
FIDELOS_TEST_PULSE_SINK=$sink
ENV
  ;;
stop)
  if running; then
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile" "$socket"
  ;;
*)
  echo "usage: pulse-private.sh start|stop DIR" >&2
  exit 2
  ;;
esac
