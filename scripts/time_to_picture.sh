#!/usr/bin/env bash
# The time-to-picture benchmark alone: builds the program and the drag tool,
# makes the 24- and 100-megapixel test pictures once (build/bench/data), and
# times fresh program starts with each pair, on an idle machine and beside a
# busy process; the 24-megapixel pair is dropped both by the tool's own drag
# source and by a GTK 3 window, as a file manager drags, and also as WebP and
# HEIC files.
#   scripts/time_to_picture.sh [starts]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BENCH=ON >/dev/null
ninja -C build/bench time_to_picture
data=build/bench/data
/usr/bin/python3 bench/make_bench_data.py "$data"
/usr/bin/python3 bench/make_large_pictures.py "$data"
# The 24-megapixel pair as WebP and HEIC, written once by each format's own
# encoder.
for name in grainy grainy_mirrored; do
  [[ -f "$data/$name.webp" ]] || cwebp -quiet -q 90 "$data/$name.jpg" -o "$data/$name.webp"
  [[ -f "$data/$name.heic" ]] || heif-enc -q 90 "$data/$name.jpg" -o "$data/$name.heic" >/dev/null
done
starts=${1:-10}
for run in "own grainy.jpg grainy_mirrored.jpg $starts" "gtk grainy.jpg grainy_mirrored.jpg $starts" \
  "own large.jpg large_mirrored.jpg 4" "own grainy.webp grainy_mirrored.webp $starts" \
  "own grainy.heic grainy_mirrored.heic $starts"; do
  set -- $run
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" /usr/bin/python3 bench/time_to_picture.py \
    --client "$1" build/bench/bench/time_to_picture "$data/$2" "$data/$3" "$4"
done
