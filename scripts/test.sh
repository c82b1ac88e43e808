#!/usr/bin/env bash
# Installs, builds and runs every test. A private MariaDB server (data under the build tree, loopback, a
# free port) and a private PulseAudio server (a null sink whose monitor records what was played) are
# started for the run and always stopped at the end; the user's own sound server is never used.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FIDELOS_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"

server="$build/test-mariadb"
# A second server without strict mode, as some broadcasters run theirs: it truncates what does not fit.
lenient="$build/test-mariadb-lenient"
sound="$build/test-pulse"
rm -rf "$server" "$lenient"
"$root/scripts/pulse-private.sh" stop "$sound" 2>/dev/null || true
rm -rf "$sound"
trap '"$root/scripts/mariadb-private.sh" stop "$server"; "$root/scripts/mariadb-private.sh" stop "$lenient"; "$root/scripts/pulse-private.sh" stop "$sound"' EXIT
FIDELOS_MYSQL_SQL_MODE="" "$root/scripts/mariadb-private.sh" start "$lenient"
set -a
# shellcheck disable=SC1091
. "$lenient/server.env"
set +a
export FIDELOS_TEST_MYSQL_LENIENT_HOST=$FIDELOS_MYSQL_HOST FIDELOS_TEST_MYSQL_LENIENT_PORT=$FIDELOS_MYSQL_PORT
"$root/scripts/mariadb-private.sh" start "$server"
"$root/scripts/pulse-private.sh" start "$sound"
set -a
# shellcheck disable=SC1091
. "$server/server.env"
# shellcheck disable=SC1091
. "$sound/pulse.env"
set +a
export FIDELOS_TEST_MYSQL_HOST=$FIDELOS_MYSQL_HOST FIDELOS_TEST_MYSQL_PORT=$FIDELOS_MYSQL_PORT
export FIDELOS_TEST_MYSQL_USER=$FIDELOS_MYSQL_USER FIDELOS_TEST_MYSQL_PASSWORD=$FIDELOS_MYSQL_PASSWORD
export PATH="$build/bin:$PATH"

cd "$build"
ctest --output-on-failure -j 2 "$@"
