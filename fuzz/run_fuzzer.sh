#!/usr/bin/env bash
# Runs one libFuzzer target for ZARVEL_FUZZ_SECONDS (default 30): fuzzer, work folder, seed folders.
set -euo pipefail
fuzzer=$1 work=$2; shift 2
mkdir -p "$work/corpus" "$work/artifacts"
exec "$fuzzer" -max_total_time="${ZARVEL_FUZZ_SECONDS:-30}" -rss_limit_mb=4096 -timeout=20 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$@"
