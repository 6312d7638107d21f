#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang and runs each of them for a
# bounded time, starting from its seed corpus. Fails on any crash, leak,
# sanitizer report or broken check; the input that caused it is left in
# <build>/fuzz-artifacts/.
#
#   scripts/fuzz.sh                 about 60 seconds of fuzzing in all
#   FUZZ_SECONDS=600 scripts/fuzz.sh   a longer run
#   FUZZ_BUILD_DIR=/tmp/f scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  build=$FUZZ_BUILD_DIR
elif [ -d /build ] && [ -w /build ]; then
  build=/build/fuzz
else
  build=$root/build/fuzz
fi
total=${FUZZ_SECONDS:-60}

targets=(
  fuzz_text_helpers
  # The three-pay entry's parameter text.
  fuzz_tagged_parameters
  fuzz_gbk
  fuzz_boundary_text
  fuzz_payclient_reply
  fuzz_yjpay_reply
  fuzz_jkzldmf_reply
  fuzz_btpay_reply
  fuzz_ahlean_reply
  fuzz_ahunion_reply
  # The refund gateway's token reply.
  fuzz_token_reply
  # What an ODBC driver answers the database port.
  fuzz_odbc_reply
  # The insurer client libraries' answers.
  fuzz_sic_replies
  fuzz_mps_reply
  fuzz_ick_answer
  fuzz_vendor_area
  # The SOAP services, the RB channel, the wristband vendors, the e-card.
  fuzz_soap_reply
  fuzz_rb_reply
  fuzz_lkwl_reply
  fuzz_wristband_reply
  fuzz_ecard_reply
  # The insurance file exchange: reply.txt and the folder settings.
  fuzz_exchange_reply
  fuzz_share_location
  # the prepaid platforms' statements and the host's INI files
  fuzz_preamt_reply
  fuzz_mst_outputs
  fuzz_statement_line
  fuzz_statement_file
  fuzz_ini_file
  # The payment-vendor files an administrator imports.
  fuzz_vendor_file
  # The insurers' HTTP services' XML answers.
  fuzz_vm_answer
  # The VM platform's replies.
  fuzz_vm_reply
  # The YL platform's replies.
  fuzz_yl_reply
  # The YH platform's replies.
  fuzz_yh_reply
)
per_target=$(( total / ${#targets[@]} ))
[ "$per_target" -ge 1 ] || per_target=1

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool not found (scripts/install-deps.sh)" >&2; exit 2; }
done

# Optimised, with debug information for the reports; the tests are not needed.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPAX_FUZZ=ON -DPAX_BUILD_TESTS=OFF -DPAX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "${FUZZ_JOBS:-2}"

artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
failed=()
for t in "${targets[@]}"; do
  # New inputs go to a working corpus in the build folder; the seeds in the
  # source tree are only read.
  work=$build/fuzz-corpus/$t
  mkdir -p "$work"
  echo "fuzz: $t for ${per_target}s"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$build/bin/$t" -max_total_time="$per_target" -detect_leaks=1 -timeout=10 \
         -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
         "$work" "$root/fuzz/corpus/$t" >"$build/$t.log" 2>&1; then
    failed+=("$t")
    echo "fuzz: $t FAILED" >&2
    grep -E "ERROR|SUMMARY|runtime error|check failed|Test unit written" "$build/$t.log" >&2 || true
    continue
  fi
  grep -E "^stat::number_of_executed_units" "$build/$t.log" | sed "s/^/  /" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]} (logs in $build, inputs in $artifacts)" >&2
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran clean"
