#!/usr/bin/env bash
# Builds the default preset (optimised, with debug info) when needed and runs
# the benchmarks, each three times (the median counts). Arguments go to the
# benchmark program instead of the default ones, e.g.
#   scripts/bench.sh --benchmark_filter=QroPayPublic
# With PAXTIDE_PG_URL set (eval "$(scripts/pg-server.sh start)") the payment
# benchmarks also run on PostgreSQL; without it they report themselves skipped.
# The polling-form benchmark waits 30 s of real time.
#
#   scripts/bench.sh --log-syscalls
# counts the system calls of the day-log writer under strace: 20 000 lines
# outside any call (each opens and closes its file) and in calls of 51 lines,
# each against the same program writing no line; prints calls per line.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target paxtide_bench
bench=build/default/bin/paxtide_bench
if [ "${1:-}" = "--log-syscalls" ]; then
  lines=20000
  out=$(mktemp)
  trap 'rm -f "$out"' EXIT
  # System calls of the whole run (strace -c total), by name for the record.
  calls() {
    strace -f -c -o "$out" "$bench" "$1" >/dev/null
    awk '$NF == "total" { print $4 }' "$out"
  }
  for option in --log-lines --log-lines-in-call; do
    base=$(calls "$option=0")
    with=$(calls "$option=$lines")
    echo "$option: $(( with - base )) system calls for $lines lines:" \
      "$(awk -v n="$(( with - base ))" -v l="$lines" 'BEGIN { printf "%.3f", n / l }') per line"
    awk 'NR > 2 && $NF != "total" && $0 !~ /^-/ { print "   ", $0 }' "$out" | sort -k4 -n -r | head -6
  done
  exit 0
fi
if [ $# -eq 0 ]; then
  set -- --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
fi
exec "$bench" "$@"
