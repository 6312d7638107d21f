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
ctest --preset "$preset" -j2
