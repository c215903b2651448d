#!/bin/sh
# Runs each fuzz target for a bounded time on its corpus, seeded by make_seeds.
# Usage: fuzz.sh <fuzz build directory> <seconds per target> [<seed, 0 for a random one>]
# Fails when a target finds a crash, a leak, a hang or a sanitizer report.
set -e
build=$(cd "$1" && pwd)
seconds=$2
seed=${3:-0}
top=$(cd "$(dirname "$0")/.." && pwd)
work="$build/fuzz-work"
mkdir -p "$work/seeds/object" "$work/seeds/script" "$work/seeds/preview" "$work/seeds/extract" "$work/seeds/texture" \
  "$work/seeds/cache" "$work/artifacts"
"$build/fuzz/make_seeds" "$work/seeds/object" "$work/seeds/script" "$work/seeds/preview" "$work/seeds/extract" \
  "$work/seeds/texture" "$work/seeds/cache"
# A texture at the preview's limit, 4096 pixels a side, may come from a file
# of a few bytes and takes seconds to decode under the sanitizers on a busy
# machine; 30 s still catches a hang.
for target in object script preview extract texture cache; do
  mkdir -p "$work/corpus/$target"
  echo "fuzz_$target: $seconds s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -seed="$seed" -timeout=30 -print_final_stats=1 \
      -dict="$top/fuzz/$target.dict" -artifact_prefix="$work/artifacts/" \
      "$work/corpus/$target" "$work/seeds/$target" < /dev/null > "$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    echo "fuzz_$target failed; the input is in $work/artifacts/" >&2
    exit 1
  fi
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::average_exec_per_sec' "$work/$target.log" || true
done
