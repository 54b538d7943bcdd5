#!/usr/bin/env bash
# Drops the two 24-megapixel benchmark pictures in turn on one running
# program, 1000 times (or as often as given), through the real drag-and-drop
# protocol, and prints its resident memory every 50 drops.
#   scripts/soak.sh [drops]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BENCH=ON >/dev/null
ninja -C build/bench time_to_picture
data=build/bench/data
/usr/bin/python3 bench/make_bench_data.py "$data"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" /usr/bin/python3 bench/soak.py \
  build/bench/bench/time_to_picture "$data/grainy.jpg" "$data/grainy_mirrored.jpg" "${1:-1000}"
