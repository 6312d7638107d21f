#!/usr/bin/env bash
# A private Samba server for the tests of exchange folders on a network share.
#
#   scripts/smb-server.sh start   installs the server when missing, writes its
#                                 own configuration into a new private
#                                 directory, shares a folder there with one
#                                 user and a random password, starts smbd on a
#                                 free high port of the loopback interface
#                                 and prints the variables the tests read:
#                                   PAXTIDE_SMB_SERVER=127.0.0.1
#                                   PAXTIDE_SMB_PORT=...
#                                   PAXTIDE_SMB_SHARE=ybjk
#                                   PAXTIDE_SMB_USER=ybjk
#                                   PAXTIDE_SMB_PASSWORD=...
#                                   PAXTIDE_SMB_FOLDER=<the shared folder>
#                                   PAXTIDE_SMB_DIR=/tmp/paxtide-smb.XXXXXX
#   scripts/smb-server.sh stop    stops the server of $PAXTIDE_SMB_DIR and
#                                 removes the directory.
#
# Typical use:  eval "$(scripts/smb-server.sh start)"; ctest -L smb; scripts/smb-server.sh stop
#
# The system's own Samba is never touched: every file the server reads or
# writes (configuration, password database, locks, state, logs, sockets)
# lives in the private directory, and it listens on 127.0.0.1 only. smbd
# needs root to serve a user; as another user the script runs it through
# sudo, and the share's user is mapped onto the calling account, so the
# files it writes belong to the caller.
set -euo pipefail

share=ybjk
smb_user=ybjk

log() { echo "smb-server: $*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}

install_server() {
  if command -v smbd >/dev/null 2>&1 && command -v pdbedit >/dev/null 2>&1; then return 0; fi
  log "installing samba"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    samba >&2
}

# True when something accepts connections on the loopback port.
port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

write_config() {
  local dir=$1 port=$2 owner=$3
  cat >"$dir/smb.conf" <<EOF
[global]
  netbios name = PAXTIDETEST
  workgroup = WORKGROUP
  server role = standalone server
  server string = Paxtide test share
  smb ports = $port
  interfaces = 127.0.0.1
  bind interfaces only = yes
  disable netbios = yes
  server min protocol = SMB2_10
  private dir = $dir/private
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  pid directory = $dir/run
  ncalrpc dir = $dir/ncalrpc
  usershare path =
  log file = $dir/log/%m.log
  max log size = 1000
  log level = 1
  passdb backend = tdbsam:$dir/private/passdb.tdb
  username map = $dir/users.map
  map to guest = never
  restrict anonymous = 2
  obey pam restrictions = no
  unix password sync = no
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  store dos attributes = no
  ea support = no
  kernel oplocks = no

[$share]
  path = $dir/share
  read only = no
  valid users = $owner
  create mask = 0644
  directory mask = 0755
EOF
  # The share's user name stands for the calling account.
  echo "$owner = $smb_user" >"$dir/users.map"
}

start() {
  install_server
  local dir owner password port pid="" pids
  owner=$(id -un)
  dir=$(mktemp -d /tmp/paxtide-smb.XXXXXX)
  mkdir -p "$dir"/{private,lock,state,cache,run,ncalrpc,log,share}
  chmod 0700 "$dir/private"
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')

  for port in $(shuf -i 20000-60000 -n 8); do
    port_open "$port" && continue
    write_config "$dir" "$port" "$owner"
    if ! printf '%s\n%s\n' "$password" "$password" |
        as_root pdbedit -s "$dir/smb.conf" -a -u "$owner" -t >"$dir/log/pdbedit.log" 2>&1; then
      log "cannot add the share's user:"; cat "$dir/log/pdbedit.log" >&2
      as_root rm -rf "$dir"; exit 1
    fi
    if ! as_root smbd -s "$dir/smb.conf" -D >"$dir/log/start.log" 2>&1; then
      log "smbd did not start:"; cat "$dir/log/start.log" >&2
      as_root rm -rf "$dir"; exit 1
    fi
    for _ in $(seq 1 100); do
      pid=$(cat "$dir/run/smbd.pid" 2>/dev/null || true)
      if [ -n "$pid" ] && port_open "$port"; then break; fi
      sleep 0.1
    done
    if [ -n "$pid" ] && port_open "$port"; then
      echo "export PAXTIDE_SMB_SERVER='127.0.0.1'"
      echo "export PAXTIDE_SMB_PORT='$port'"
      echo "export PAXTIDE_SMB_SHARE='$share'"
      echo "export PAXTIDE_SMB_USER='$smb_user'"
      echo "export PAXTIDE_SMB_PASSWORD='$password'"
      echo "export PAXTIDE_SMB_FOLDER='$dir/share'"
      echo "export PAXTIDE_SMB_DIR='$dir'"
      return 0
    fi
    # Most likely another program took the port first: try the next one.
    pids=$(server_pids "$dir")
    # shellcheck disable=SC2086
    [ -n "$pids" ] && as_root kill $pids 2>/dev/null || true
    log "smbd did not answer on port $port; trying another"
  done
  log "smbd could not be started; its log:"
  cat "$dir"/log/*.log >&2 2>/dev/null || true
  as_root rm -rf "$dir"
  exit 1
}

# The processes of the server in that directory: smbd and the RPC helpers
# (samba-dcerpcd, rpcd_*) it starts on demand, which outlive smbd. They are
# the only ones whose command line names this private configuration.
server_pids() {
  pgrep -f -- "$1/smb.conf" || true
}

stop() {
  local dir="${PAXTIDE_SMB_DIR:-}"
  if [ -z "$dir" ] || [ ! -f "$dir/smb.conf" ]; then return 0; fi
  local pids
  pids=$(server_pids "$dir")
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086
    as_root kill $pids 2>/dev/null || true
    for _ in $(seq 1 50); do
      [ -z "$(server_pids "$dir")" ] && break
      sleep 0.1
    done
  fi
  as_root rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
