#!/usr/bin/env bash
# Builds the libraries and the sample host, creates a reference HIS database
# (SQLite, embedded) and calls the payment library as a cashier's desk would.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target hisdesk
mkdir -p out/demo
cd out/demo
exec ../../build/default/bin/hisdesk --db sqlite:his.db demo
