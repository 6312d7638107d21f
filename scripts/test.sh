#!/usr/bin/env bash
# Installs what the build needs, builds and runs the whole test suite.
# PRESET=asan runs it under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"

# The PostgreSQL suite (label pg) runs against a private server, started here
# as .ci/run starts it, unless the caller brought one (PAXTIDE_PG_URL).
if [ -z "${PAXTIDE_PG_URL:-}" ]; then
  if pg_server=$(scripts/pg-server.sh start); then
    eval "$pg_server"
    trap 'scripts/pg-server.sh stop' EXIT
  else
    echo "test: no PostgreSQL server could be started; the pg suite (label pg) is skipped" >&2
  fi
fi

ctest --preset "$preset" -j2
