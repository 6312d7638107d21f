#!/usr/bin/env bash
# Builds the default preset (optimised, with debug info) when needed and runs
# the benchmarks, each three times (the median counts). Arguments go to the
# benchmark program instead of the default ones, e.g.
#   scripts/bench.sh --benchmark_filter=QroPayPublic
# With PAXTIDE_PG_URL set (eval "$(scripts/pg-server.sh start)") the payment
# benchmarks also run on PostgreSQL; without it they report themselves skipped.
# The polling-form benchmark waits 30 s of real time.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target paxtide_bench
if [ $# -eq 0 ]; then
  set -- --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
fi
exec build/default/bin/paxtide_bench "$@"
