#!/usr/bin/env bash
# Installs, builds and starts the program on a ready demo world: two private log servers on loopback
# (127.0.0.1 and 127.0.0.2, one port) holding recent days of two Estaciones, a Config.db and an INI file
# that point at them. The servers stop when the program closes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FIDELOS_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" fidelos mp4box fidelos-demo

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "scripts/run.sh: no display was found, so the program's window cannot open." >&2
  echo "Run it from a desktop session, or under a virtual display: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

# Sound: the desktop's own sound server (PulseAudio, or PipeWire's PulseAudio service). When the session's
# runtime folder is not in the environment (su, sudo, ssh), its socket is looked for where the session
# keeps it. Without a server the player still plays by the clock, silently.
if [ -z "${PULSE_SERVER:-}" ]; then
  session_socket="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/pulse/native"
  if [ -S "$session_socket" ]; then
    export PULSE_SERVER="unix:$session_socket"
  fi
fi
if [ -n "${PULSE_SERVER:-}" ]; then
  echo "scripts/run.sh: sound plays through $PULSE_SERVER"
else
  echo "scripts/run.sh: no sound server was found; recordings play silently (the position still runs)" >&2
fi

demo="$build/demo"
"$root/scripts/mariadb-private.sh" stop "$demo/server-uno" 2>/dev/null || true
"$root/scripts/mariadb-private.sh" stop "$demo/server-dos" 2>/dev/null || true
rm -rf "$demo"
mkdir -p "$demo/app"
trap '"$root/scripts/mariadb-private.sh" stop "$demo/server-uno"; "$root/scripts/mariadb-private.sh" stop "$demo/server-dos"' EXIT

FIDELOS_MYSQL_BIND=127.0.0.1 "$root/scripts/mariadb-private.sh" start "$demo/server-uno"
port=$(sed -n 's/^FIDELOS_MYSQL_PORT=//p' "$demo/server-uno/server.env")
FIDELOS_MYSQL_BIND=127.0.0.2 FIDELOS_MYSQL_FIXED_PORT=$port "$root/scripts/mariadb-private.sh" start "$demo/server-dos"

# The demo runs its own copy of the program, so that its Config.db and INI file sit beside it.
cp "$build/bin/fidelos" "$build/bin/mp4box" "$build/bin/Config.db" "$demo/app/"
set -a
# shellcheck disable=SC1091
. "$demo/server-uno/server.env"
set +a
"$build/bin/fidelos-demo" --app-dir "$demo/app" --recordings "$demo/grabaciones" \
  --port "$FIDELOS_MYSQL_PORT" --user "$FIDELOS_MYSQL_USER" --password "$FIDELOS_MYSQL_PASSWORD" \
  --estacion "Radio Uno=127.0.0.1" --estacion "Radio Dos=127.0.0.2"

"$demo/app/fidelos"
