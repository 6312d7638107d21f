#!/usr/bin/env bash
# Installs what the build needs, builds and runs the whole test suite.
# PRESET=asan runs it under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"

# Private servers for the suites that need one, started here as .ci/run
# starts them unless the caller brought its own; the ones started here are
# stopped when the script ends. Without a server its tests report themselves
# skipped, and the script says why.
started=()
trap 'for s in "${started[@]}"; do scripts/$s-server.sh stop; done' EXIT
# PostgreSQL, for the pg suite.
if [ -z "${PAXTIDE_PG_URL:-}" ]; then
  if pg_server=$(scripts/pg-server.sh start); then
    eval "$pg_server"
    started+=(pg)
  else
    echo "test: no PostgreSQL server could be started; the pg suite (label pg) is skipped" >&2
  fi
fi
# Samba, for the exchange folders on a network share.
if [ -z "${PAXTIDE_SMB_DIR:-}" ]; then
  if smb=$(scripts/smb-server.sh start); then
    eval "$smb"
    started+=(smb)
  else
    echo "test: no Samba server could be started; the network-share tests will be skipped" >&2
  fi
fi

if ! ctest --preset "$preset" -j2; then
  # LeakSanitizer's stop-the-world tracer now and then crashes on its own at
  # a process's exit, after the test's body has passed ("Tracer caught
  # signal 11"); the same test can be hit twice in a row. While that is
  # among the failures, the failed tests run again, at most three times; a
  # failure without it, or one that persists, fails the run.
  log="build/$preset/Testing/Temporary/LastTest.log"
  for attempt in 1 2 3; do
    if ! grep -q "Tracer caught signal" "$log" 2>/dev/null; then
      exit 1
    fi
    echo "test: LeakSanitizer's tracer crashed; running the failed tests again ($attempt of 3)" >&2
    if ctest --preset "$preset" --rerun-failed; then
      exit 0
    fi
  done
  exit 1
fi
