#!/usr/bin/env bash
# Installs what the build needs, builds and runs the whole test suite.
# PRESET=asan runs it under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${PRESET:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
# A private Samba server for the exchange folders on a network share, unless
# the caller (.ci/run) runs one already; without one those tests report
# themselves skipped.
if [ -z "${PAXTIDE_SMB_DIR:-}" ]; then
  if smb=$(scripts/smb-server.sh start); then
    eval "$smb"
    trap 'scripts/smb-server.sh stop' EXIT
  else
    echo "test: no Samba server could be started; the network-share tests will be skipped" >&2
  fi
fi
if ! ctest --preset "$preset" -j2; then
  # LeakSanitizer's stop-the-world tracer now and then crashes on its own at
  # a process's exit, after the test's body has passed ("Tracer caught
  # signal 11"). When that is among the failures, the failed tests run once
  # more; a real failure fails again.
  log="build/$preset/Testing/Temporary/LastTest.log"
  if grep -q "Tracer caught signal" "$log" 2>/dev/null; then
    echo "test: LeakSanitizer's tracer crashed; running the failed tests once more" >&2
    ctest --preset "$preset" --rerun-failed
  else
    exit 1
  fi
fi
