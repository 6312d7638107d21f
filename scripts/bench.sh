#!/usr/bin/env bash
# Builds the default preset (optimised, with debug info) when needed and runs
# the benchmarks, each three times (the median counts). Arguments go to the
# benchmark program instead of the default ones, e.g.
#   scripts/bench.sh --benchmark_filter=QroPayPublic
# With PAXTIDE_PG_URL set (eval "$(scripts/pg-server.sh start)") the payment
# benchmarks also run on PostgreSQL; without it they report themselves skipped.
# The polling-form benchmark waits 30 s of real time with the headless
# renderer and 10 s with the Qt renderer, on the X server of DISPLAY; when
# DISPLAY is unset this script starts a virtual one (Xvfb, Debian package
# xvfb, see scripts/install-deps.sh) for the run and stops it after.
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
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  # Xvfb picks a free display number and writes it to the descriptor given.
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" 2>/dev/null &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$number"' EXIT
  for _ in $(seq 50); do
    [ -s "$number" ] && break
    sleep 0.1
  done
  if [ -s "$number" ]; then
    export DISPLAY=":$(head -n1 "$number")"
  else
    echo "Xvfb did not start: the Qt polling-form benchmark reports itself skipped" >&2
  fi
fi
"$bench" "$@"
