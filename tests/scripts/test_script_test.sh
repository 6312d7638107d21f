#!/usr/bin/env bash
# scripts/test.sh, the README's test command, run in a copy of the scripts
# folder whose commands only record what they were asked: it starts the
# private PostgreSQL server for the suite and stops it afterwards, leaves a
# server the caller brought alone, and says so when none can be started.
set -euo pipefail
repo="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts" "$work/bin"
cp "$repo/scripts/test.sh" "$work/scripts/"
cat >"$work/scripts/install-deps.sh" <<'SH'
#!/usr/bin/env bash
echo install-deps >>"$WORK/calls"
SH
cat >"$work/scripts/pg-server.sh" <<'SH'
#!/usr/bin/env bash
echo "pg-server $1" >>"$WORK/calls"
if [ "$1" = start ]; then
  [ -n "${PG_FAILS:-}" ] && exit 1
  echo "export PAXTIDE_PG_URL='postgresql://test@/postgres'"
fi
SH
cat >"$work/scripts/smb-server.sh" <<'SH'
#!/usr/bin/env bash
echo "smb-server $1" >>"$WORK/calls"
[ "$1" = start ] && echo "export PAXTIDE_SMB_DIR='$WORK/smb'"
exit 0
SH
cat >"$work/bin/cmake" <<'SH'
#!/usr/bin/env bash
echo "cmake $*" >>"$WORK/calls"
SH
# The fake suite fails as CTEST_FAILS says, one word per run: "tracer" a
# failure with LeakSanitizer's tracer crash in the log, "real" one without,
# "pass" (or nothing left) a passing run.
cat >"$work/bin/ctest" <<'SH'
#!/usr/bin/env bash
echo "ctest pg=${PAXTIDE_PG_URL:-none} $*" >>"$WORK/calls"
runs=$(grep -c "^ctest" "$WORK/calls")
outcome=$(echo "${CTEST_FAILS:-}" | cut -d' ' -f"$runs")
log="build/${PRESET:-default}/Testing/Temporary/LastTest.log"
mkdir -p "$(dirname "$log")"
case "$outcome" in
  tracer) echo "Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0" >"$log"; exit 8 ;;
  real) echo "Expected equality of these values" >"$log"; exit 8 ;;
  *) echo "100% tests passed" >"$log" ;;
esac
SH
chmod +x "$work"/scripts/*.sh "$work"/bin/*
export WORK="$work" PATH="$work/bin:$PATH"

fail() { echo "FAIL: $*" >&2; cat "$work/calls" >&2; exit 1; }
run() {
  rm -f "$work/calls"
  # The preset is the script's own default, whichever preset this suite runs in.
  (unset PAXTIDE_PG_URL PAXTIDE_SMB_DIR PRESET; cd "$work"; "$@" "$work/scripts/test.sh" 2>"$work/err")
}
# The line number of a call in the record (0 when it was not made).
at() { grep -nx "$1" "$work/calls" | head -n 1 | cut -d: -f1 || true; }

# No server given: one is started for the suite and stopped after it.
run env
grep -qx "ctest pg=postgresql://test@/postgres --preset default -j2" "$work/calls" || fail "the suite ran without the server"
[ "$(at "pg-server stop")" -gt "$(at "ctest pg=postgresql://test@/postgres --preset default -j2")" ] 2>/dev/null ||
  fail "the server was not stopped after the suite"

# A server the caller brought is the one used, and left running.
run env PAXTIDE_PG_URL=postgresql://ci@/ci
grep -qx "ctest pg=postgresql://ci@/ci --preset default -j2" "$work/calls" || fail "the caller's server was not used"
! grep -q "pg-server" "$work/calls" || fail "a second server was started"

# No server can be started: the suite still runs, and the reason is told.
run env PG_FAILS=1
grep -qx "ctest pg=none --preset default -j2" "$work/calls" || fail "the suite did not run without a server"
grep -q "no PostgreSQL server could be started" "$work/err" || fail "nothing said why pg is skipped"
# The sanitizers' tracer crash, even twice in a row, reruns the failed
# tests until they pass; a real failure, first or after a rerun, and a
# crash that persists fail the run.
reruns() { grep -c -- "--rerun-failed" "$work/calls" || true; }
run env CTEST_FAILS="tracer tracer pass" || fail "a passing rerun after two tracer crashes failed the run"
[ "$(reruns)" = 2 ] || fail "expected two reruns after two tracer crashes"
! run env CTEST_FAILS="real" || fail "a real failure passed"
[ "$(reruns)" = 0 ] || fail "a real failure was rerun"
! run env CTEST_FAILS="tracer real" || fail "a real failure in the rerun passed"
! run env CTEST_FAILS="tracer tracer tracer tracer" || fail "a tracer crash that persists passed"
[ "$(reruns)" = 3 ] || fail "expected at most three reruns"
echo "test.sh: ok"
