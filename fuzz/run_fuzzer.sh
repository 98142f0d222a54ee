#!/usr/bin/env bash
# Runs one libFuzzer target for ZARVEL_FUZZ_SECONDS (default 30) with inputs of up to
# ZARVEL_FUZZ_MAX_LEN bytes (default 64 KiB; make fuzz uses 1 MiB): fuzzer, work folder, seed folders.
set -euo pipefail
fuzzer=$1 work=$2; shift 2
mkdir -p "$work/corpus" "$work/artifacts"
# Leaks of third-party libraries that live as long as the process are not findings.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec "$fuzzer" -max_total_time="${ZARVEL_FUZZ_SECONDS:-30}" -max_len="${ZARVEL_FUZZ_MAX_LEN:-65536}" \
  -rss_limit_mb=4096 -timeout=20 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$@"
