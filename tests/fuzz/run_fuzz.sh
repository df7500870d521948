#!/usr/bin/env bash
# Runs the QIF parser's fuzz target for a bounded time from the seed corpus the
# tests write. Any crash, sanitizer report, leak or hang ends it with a failure.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$seeds" "$work/corpus" "$work/artifacts"
echo "seeds: $(ls "$seeds" | wc -l) files in $seeds"
dict=$(dirname "$0")/qif.dict
exec "$fuzzer" -dict="$dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
