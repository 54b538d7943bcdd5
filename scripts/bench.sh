#!/usr/bin/env bash
# Builds the benchmarks, runs them, and prints each case beside Pillow's time
# for the same work, measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BENCH=ON >/dev/null
ninja -C build/bench quillmere_bench
out=build/bench/results.json
build/bench/bench/quillmere_bench --benchmark_out="$out" --benchmark_out_format=json \
  --benchmark_min_time=0.5 "$@"
/usr/bin/python3 bench/compare.py "$out"
