#!/usr/bin/env bash
# Builds the benchmarks, runs them, and prints each case beside Pillow's time
# for the same work, measured in the same run; then the time from a file
# dropped on the program to its picture, beside djpeg's decode of the file.
# The 24-megapixel test pictures are made on the first run (about a minute)
# and kept in build/bench/data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BENCH=ON >/dev/null
ninja -C build/bench quillmere_bench time_to_picture
data=build/bench/data
/usr/bin/python3 bench/make_bench_data.py "$data"
out=build/bench/results.json
# The intake case opens the program's window, so the run gets its own display.
QUILLMERE_BENCH_DATA="$PWD/$data" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  build/bench/bench/quillmere_bench --benchmark_out="$out" --benchmark_out_format=json \
  --benchmark_min_time=0.5 "$@"
/usr/bin/python3 bench/compare.py "$out" "$data"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" /usr/bin/python3 bench/time_to_picture.py \
  build/bench/bench/time_to_picture "$data/grainy.jpg" "$data/grainy_mirrored.jpg"
