#!/usr/bin/env bash
# The desks' load run (bench/desks_load.cpp): builds paxtide_desks in the
# default preset when needed and runs the table of bench/README.md, each run
# REPEAT times (default 3): SQLite (WAL, one file) with 1, 2 and 4 desks,
# PostgreSQL with 1, 4 and 16 desks (only with PAXTIDE_PG_URL set, e.g.
# eval "$(scripts/pg-server.sh start)"), PAYMENTS payments per desk (default
# 40), then one run with faults on each backend. Every run checks the
# accounting at its end; the script stops at the first run that fails it.
#   scripts/desks.sh                 # the table
#   scripts/desks.sh --desks=8 ...   # one run with these arguments
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target paxtide_desks >/dev/null
desks=build/default/bin/paxtide_desks
if [ $# -gt 0 ]; then
  exec "$desks" "$@"
fi
repeat=${REPEAT:-3}
payments=${PAYMENTS:-40}
run() {
  echo "== $* (load average $(cut -d' ' -f1 /proc/loadavg))"
  "$desks" "$@"
}
for rep in $(seq "$repeat"); do
  for n in 1 2 4; do run --backend=sqlite --desks="$n" --payments="$payments" --seed="$rep"; done
  if [ -n "${PAXTIDE_PG_URL:-}" ]; then
    for n in 1 4 16; do run --backend=postgresql --desks="$n" --payments="$payments" --seed="$rep"; done
  fi
done
faults="--kills=6 --drop-before=0.03 --drop-after=0.03 --slow=0.03 --timeout-ms=1000 --object-slow-nth=5 --kills-in-slow=3"
# shellcheck disable=SC2086
run --backend=sqlite --desks=4 --payments="$payments" $faults
if [ -n "${PAXTIDE_PG_URL:-}" ]; then
  # shellcheck disable=SC2086
  run --backend=postgresql --desks=16 --payments=20 --terminations=6 $faults
fi
