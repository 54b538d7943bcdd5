#!/usr/bin/env bash
# Builds the BMP decoder's libFuzzer target with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer and runs it. Seeds are the test corpus;
# anything that crashes is written to tests/data/bmp_regressions, which the
# test suite decodes on every run.
#   scripts/fuzz_bmp.sh [runs]      (default 10000000 executions)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

runs=${1:-10000000}
out=build/fuzz
mkdir -p "$out/corpus"
cp tests/data/bmp/*.bmp tests/data/bmp_regressions/* "$out/corpus/" 2>/dev/null || true

clang++ -std=c++17 -O2 -g -ffp-contract=off -fopenmp \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I. \
  fuzz/load_bmp_fuzzer.cpp rgbtools/load_bmp.cpp rgbtools/bmp_header.cpp rgbtools/bmp_rows.cpp \
  rgbtools/bmp_rle.cpp rgbtools/discard_image.cpp imagecore/image_alloc.cpp platform/memory.cpp \
  -lfltk -o "$out/load_bmp_fuzzer"

OMP_NUM_THREADS=1 "$out/load_bmp_fuzzer" -runs="$runs" -max_len=4096 -rss_limit_mb=4096 \
  -artifact_prefix=tests/data/bmp_regressions/ -print_final_stats=1 "$out/corpus"
