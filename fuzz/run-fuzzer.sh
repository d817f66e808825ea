#!/usr/bin/env bash
# Runs one fuzz target for a fixed time: new inputs go into FOUND, the
# committed SEEDS are only read. Usage: run-fuzzer.sh TARGET SEEDS FOUND SECONDS
set -euo pipefail
target=$1 seeds=$2 found=$3 seconds=$4
mkdir -p "$found"
exec "$target" -max_total_time="$seconds" -artifact_prefix="$found/" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
  "$found" "$seeds"
