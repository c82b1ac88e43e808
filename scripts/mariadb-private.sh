#!/usr/bin/env bash
# A private MariaDB server for the tests and the demo: its own data folder, loopback only, a free port.
#   mariadb-private.sh start DIR   starts it (initialising DIR on first use) and writes DIR/server.env with
#                                  FIDELOS_MYSQL_HOST, _PORT, _USER, _PASSWORD for the account it creates
#   mariadb-private.sh stop DIR    stops it
# Names are compared without regard to case, as on the broadcasters' Windows servers (the program names
# the "MySQL" database and the log tables in their own case).
# FIDELOS_MYSQL_BIND (default 127.0.0.1) and FIDELOS_MYSQL_FIXED_PORT (default: a free port) choose where
# it listens, so that two servers can share one port on two loopback addresses. FIDELOS_MYSQL_SQL_MODE, when
# set (even empty), is the server's default sql_mode: an empty one gives a lenient server that truncates.
# Fails loudly when the server cannot start.
set -euo pipefail

command=${1:?usage: mariadb-private.sh start|stop DIR}
dir=${2:?usage: mariadb-private.sh start|stop DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"
socket="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"
user="fidelos"
password="fidelos-local"
me=$(id -un)

running() { [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }

case "$command" in
start)
  if running; then
    echo "mariadb-private: already running in $dir"
    exit 0
  fi
  if [ ! -d "$data/mysql" ]; then
    mariadb-install-db --no-defaults --user="$me" --datadir="$data" --lower-case-table-names=1 --auth-root-authentication-method=socket \
      --skip-test-db > "$dir/install.log" 2>&1 || { cat "$dir/install.log"; echo "mariadb-private: could not initialise $data" >&2; exit 1; }
  fi
  bind=${FIDELOS_MYSQL_BIND:-127.0.0.1}
  port=${FIDELOS_MYSQL_FIXED_PORT:-$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')}
  mariadbd --no-defaults --user="$me" --datadir="$data" --socket="$socket" --pid-file="$pidfile" \
    --bind-address="$bind" --port="$port" --skip-name-resolve --lower-case-table-names=1 --log-error="$dir/error.log" \
    --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 --max-connections=300 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    ${FIDELOS_MYSQL_SQL_MODE+"--sql-mode=$FIDELOS_MYSQL_SQL_MODE"} &
  for _ in $(seq 1 120); do
    if mariadb --no-defaults --socket="$socket" -uroot -e 'SELECT 1' >/dev/null 2>&1; then break; fi
    if ! kill -0 $! 2>/dev/null; then break; fi
    sleep 0.5
  done
  if ! mariadb --no-defaults --socket="$socket" -uroot -e 'SELECT 1' >/dev/null 2>&1; then
    echo "mariadb-private: the server did not start; its log follows" >&2
    tail -n 40 "$dir/error.log" >&2 || true
    exit 1
  fi
  mariadb --no-defaults --socket="$socket" -uroot <<SQL
CREATE USER IF NOT EXISTS '$user'@'127.0.0.0/255.0.0.0' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.0/255.0.0.0' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost' WITH GRANT OPTION;
SQL
  umask 077
  cat > "$dir/server.env" <<ENV
FIDELOS_MYSQL_HOST=$bind
FIDELOS_MYSQL_PORT=$port
FIDELOS_MYSQL_USER=$user
FIDELOS_MYSQL_PASSWORD=$password
FIDELOS_MYSQL_SOCKET=$socket
ENV
  echo "mariadb-private: running on $bind:$port ($dir)"
  ;;
stop)
  if running; then
    pid=$(cat "$pidfile")
    mariadb-admin --no-defaults --socket="$socket" -uroot shutdown 2>/dev/null || kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || break; sleep 0.5; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  ;;
*)
  echo "usage: mariadb-private.sh start|stop DIR" >&2
  exit 2
  ;;
esac
