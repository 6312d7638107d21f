#!/usr/bin/env bash
# A private PostgreSQL server for the pg test suite.
#
#   scripts/pg-server.sh start   installs the server when missing, creates a
#                                cluster in a new private directory, starts it
#                                and prints the variables the tests read:
#                                  PAXTIDE_PG_URL=postgresql://...
#                                  PAXTIDE_PG_DIR=/tmp/paxtide-pg.XXXXXX
#   scripts/pg-server.sh stop    stops the server of $PAXTIDE_PG_DIR and removes
#                                the directory.
#
# Typical use:  eval "$(scripts/pg-server.sh start)"; ctest -L pg; scripts/pg-server.sh stop
#
# The server never runs as root: as root the cluster belongs to the postgres
# system user the package creates, otherwise to the calling user. It listens
# on no TCP port, only on a unix socket in the private directory, with
# password-less access for the cluster's own superuser "paxtide". Durability is
# switched off: the cluster holds test data only.
set -euo pipefail

superuser=paxtide

log() { echo "pg-server: $*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# The newest installed server's programs.
server_bin() {
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$dir" ] && [ -x "$dir/initdb" ] && echo "$dir"
}

install_server() {
  if server_bin >/dev/null; then return 0; fi
  log "installing postgresql"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    postgresql >&2
}

# orafce gives the server its own Oracle-style functions; the reference
# schema defines what it needs itself when the extension is absent.
install_orafce() {
  local bin version package
  bin=$(server_bin) || return 0
  version=$("$bin/pg_config" --version | sed -E 's/^PostgreSQL ([0-9]+).*/\1/')
  package="postgresql-$version-orafce"
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" && return 0
  if apt-cache show "$package" >/dev/null 2>&1; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "$package" >&2 || log "$package not installed; the schema's own helpers will be used"
  else
    log "$package not available; the schema's own helpers will be used"
  fi
}

# Runs a server program as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

start() {
  install_server
  install_orafce
  local bin dir
  bin=$(server_bin) || { log "no PostgreSQL server programs found"; exit 1; }
  dir=$(mktemp -d /tmp/paxtide-pg.XXXXXX)
  mkdir -p "$dir/data" "$dir/socket"
  chmod 0700 "$dir" "$dir/socket"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres: "$dir"; fi

  as_owner "$bin/initdb" -D "$dir/data" -U "$superuser" -A trust -E UTF8 --locale=C.UTF-8 \
    --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir/socket'
unix_socket_permissions = 0700
max_connections = 40
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >&2 ||
    { cat "$dir/server.log" >&2; exit 1; }
  echo "export PAXTIDE_PG_URL='postgresql://$superuser@/postgres?host=$dir/socket'"
  echo "export PAXTIDE_PG_DIR='$dir'"
}

stop() {
  local dir="${PAXTIDE_PG_DIR:-}"
  if [ -z "$dir" ] || [ ! -d "$dir/data" ]; then return 0; fi
  local bin
  if bin=$(server_bin); then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >&2 || true
  fi
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
