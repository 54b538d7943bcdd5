#!/usr/bin/env bash
# Builds the benchmarks, runs them on 1 thread and on 2, and prints each case
# beside Pillow's and OpenCV's times for the same work, OpenCV on as many
# threads, measured in the same run; then the time from a file dropped on the
# program to its picture, beside djpeg's decode of the file.
# The 24-megapixel test pictures are made on the first run (about a minute)
# and kept in build/bench/data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BENCH=ON >/dev/null
ninja -C build/bench quillmere_bench time_to_picture
data=build/bench/data
/usr/bin/python3 bench/make_bench_data.py "$data"
# On one thread, ours and the peers run on the same core: where cores differ
# in speed (hybrid processors, or virtual ones beside a busy neighbour) they
# could otherwise be timed on different ones.
core=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
# The intake case opens the program's window, so each run gets its own display.
for threads in 1 2; do
  out=build/bench/results_$threads.json
  pin=()
  if [[ $threads == 1 ]]; then pin=(taskset -c "$core"); fi
  OMP_NUM_THREADS=$threads QUILLMERE_BENCH_DATA="$PWD/$data" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "${pin[@]}" \
    build/bench/bench/quillmere_bench --benchmark_out="$out" --benchmark_out_format=json \
    --benchmark_min_time=0.5 --benchmark_repetitions=5 --benchmark_display_aggregates_only=true "$@"
  "${pin[@]}" /usr/bin/python3 bench/compare.py "$out" "$data" "$threads"
done
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" /usr/bin/python3 bench/time_to_picture.py \
  build/bench/bench/time_to_picture "$data/grainy.jpg" "$data/grainy_mirrored.jpg"
