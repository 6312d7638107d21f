#!/bin/sh
# Runs a test program on a virtual X server of its own. Without xvfb-run it
# exits 77, which CTest reports as skipped (SKIP_RETURN_CODE): a machine
# without an X server must not count as one where the test passed.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found (Debian package xvfb, see scripts/install-deps.sh): skipped"
  exit 77
fi
# -noreset: by default the server resets when its last client leaves, and
# refuses connections meanwhile; between two tests nobody is connected.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
