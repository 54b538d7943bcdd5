#!/usr/bin/env bash
# Builds the BMP decoder's libFuzzer target with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, linked to the real rgbtools library, and
# runs it. Seeds are the test corpus; anything that crashes is written to
# tests/data/bmp_regressions, which the test suite decodes on every run.
# Beside it does the same for the JPEG header readers (the Exif orientation
# and the declared size), seeded with a JPEG tagged in each byte order, and
# for the whole intake (bytes to the picture shown), seeded with every
# variant the intake decodes as real encoders write them, and for opening and
# saving (every picture that opens saved as PNG and JPEG and opened again),
# from the same seeds; what crashes them is left in build/fuzz.
#   scripts/fuzz.sh [seconds]      (default: 10 million executions each;
#                                   the four run side by side for the seconds)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

out=build/fuzz
CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_FUZZ=ON \
  -DQUILLMERE_SANITIZE=ON -DQUILLMERE_WERROR=ON >/dev/null
ninja -C "$out" load_bmp_fuzzer exif_orientation_fuzzer intake_fuzzer open_save_fuzzer
mkdir -p "$out/corpus" "$out/exif_corpus" "$out/open_save_corpus"
cp tests/data/bmp/*.bmp tests/data/bmp_regressions/* "$out/corpus/"
convert -size 8x8 xc:gray "$out/exif_corpus/little.jpg"
cp "$out/exif_corpus/little.jpg" "$out/exif_corpus/big.jpg"
exiftool -q -q -overwrite_original -ExifByteOrder=II -Orientation#=6 "$out/exif_corpus/little.jpg"
exiftool -q -q -overwrite_original -ExifByteOrder=MM -Orientation#=8 "$out/exif_corpus/big.jpg"
scripts/make_intake_seeds.sh "$out/intake_corpus"

# The four run side by side; the others' reports follow the BMP fuzzer's.
limit=(-runs=10000000)
if (($# > 0)); then
  limit=(-max_total_time="$1")
fi
"$out/fuzz/exif_orientation_fuzzer" "${limit[@]}" -max_len=4096 \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/exif_corpus" >"$out/exif.log" 2>&1 &
exif=$!
OMP_NUM_THREADS=1 "$out/fuzz/intake_fuzzer" "${limit[@]}" -max_len=8192 -rss_limit_mb=4096 \
  -artifact_prefix="$out/intake-" -print_final_stats=1 "$out/intake_corpus" >"$out/intake.log" 2>&1 &
intake=$!
# New inputs go to a corpus of its own; the intake's seeds are only read.
OMP_NUM_THREADS=1 "$out/fuzz/open_save_fuzzer" "${limit[@]}" -max_len=8192 -rss_limit_mb=4096 \
  -artifact_prefix="$out/open-save-" -print_final_stats=1 "$out/open_save_corpus" \
  "$out/intake_corpus" >"$out/open_save.log" 2>&1 &
open_save=$!
bmp_status=0
OMP_NUM_THREADS=1 "$out/fuzz/load_bmp_fuzzer" "${limit[@]}" -max_len=4096 -rss_limit_mb=4096 \
  -artifact_prefix=tests/data/bmp_regressions/ -print_final_stats=1 "$out/corpus" || bmp_status=$?
exif_status=0
wait "$exif" || exif_status=$?
intake_status=0
wait "$intake" || intake_status=$?
open_save_status=0
wait "$open_save" || open_save_status=$?
cat "$out/exif.log" "$out/intake.log" "$out/open_save.log"
((bmp_status == 0 && exif_status == 0 && intake_status == 0 && open_save_status == 0))
