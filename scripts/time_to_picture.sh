#!/usr/bin/env bash
# The time-to-picture benchmark alone: builds the program and the drag tool,
# makes the 24- and 100-megapixel test pictures once (build/bench/data), and
# times fresh program starts with each pair, on an idle machine and beside a
# busy process.
#   scripts/time_to_picture.sh [starts]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BENCH=ON >/dev/null
ninja -C build/bench time_to_picture
data=build/bench/data
/usr/bin/python3 bench/make_bench_data.py "$data"
/usr/bin/python3 bench/make_large_pictures.py "$data"
starts=${1:-10}
for pair in "grainy.jpg grainy_mirrored.jpg $starts" "large.jpg large_mirrored.jpg 4"; do
  set -- $pair
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" /usr/bin/python3 bench/time_to_picture.py \
    build/bench/bench/time_to_picture "$data/$1" "$data/$2" "$3"
done
