#!/usr/bin/env bash
# Runs the statement readers' fuzz target for a bounded time from the seed
# corpus test_statement writes. Any crash, sanitizer report or hang fails it.
# Leaks are not checked: libofx (not built with the sanitizers) keeps some
# memory of its own between files.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
mkdir -p "$seeds" "$work/corpus" "$work/artifacts"
echo "seeds: $(ls "$seeds" | wc -l) files in $seeds"
dict=$(dirname "$0")/statement.dict
# -detect_leaks=0 stops libFuzzer's own check; the sanitizer's exit check reads this.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
exec "$fuzzer" -dict="$dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
