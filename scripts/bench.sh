#!/usr/bin/env bash
# Runs the benchmarks of bench/ against a private MariaDB server started for the run (data under the build
# tree, loopback, a free port) and always stopped at the end. Each benchmark prints its figure as a ratio
# against a reference tool and exits non-zero when it is over its limit. To add one, add its target name
# to the list below. (The test command runs every benchmark once in quick mode, on small sizes and without
# limits; this script runs them in full.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FIDELOS_BUILD_DIR:-$root/build}

benchmarks=(
  bench_cargamemoria
  bench_reporte
  bench_mp4box
  bench_lote_fidelos
  bench_waveform
  bench_cuesearch
  bench_inifile
  bench_conciliacion
  bench_verify_speed
)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j "$(nproc)" --target "${benchmarks[@]}"

server="$build/bench-mariadb"
trap '"$root/scripts/mariadb-private.sh" stop "$server"' EXIT
"$root/scripts/mariadb-private.sh" start "$server"
set -a
# shellcheck disable=SC1091
. "$server/server.env"
set +a
# The benchmarks find the server as the tests do.
export FIDELOS_TEST_MYSQL_HOST=$FIDELOS_MYSQL_HOST FIDELOS_TEST_MYSQL_PORT=$FIDELOS_MYSQL_PORT
export FIDELOS_TEST_MYSQL_USER=$FIDELOS_MYSQL_USER FIDELOS_TEST_MYSQL_PASSWORD=$FIDELOS_MYSQL_PASSWORD
export QT_QPA_PLATFORM=offscreen PATH="$build/bin:$PATH"
unset FIDELOS_BENCH_QUICK

status=0
for benchmark in "${benchmarks[@]}"; do
  echo "== $benchmark"
  "$build/bin/$benchmark" || status=1
done
exit $status
