#!/usr/bin/env bash
# Builds and checks everything CI checks: formatting and layering, an
# optimised build with its tests, its installed package and every benchmark
# case run once, an AddressSanitizer + UndefinedBehaviorSanitizer build with
# its tests, and a short fuzzing run of the BMP decoder. Window tests run on
# a private Xvfb display started here; warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
display=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DQUILLMERE_WERROR=ON "$@" >/dev/null
  ninja -C "$dir"
  (cd "$dir" && "${display[@]}" ctest --output-on-failure -j 2 --timeout 600)
}

echo "== formatting and layering =="
git ls-files '*.cpp' '*.h' '*.inc' | xargs clang-format --dry-run --Werror
/usr/bin/python3 scripts/check_layering.py
/usr/bin/python3 -m py_compile bench/*.py scripts/*.py

echo "== optimised build =="
run_suite build/release -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BENCH=ON
scripts/check_package.sh build/release
echo "== every benchmark case, once =="
"${display[@]}" build/release/bench/quillmere_bench --benchmark_min_time=0 >/dev/null

echo "== sanitizer build =="
run_suite build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_SANITIZE=ON -DQUILLMERE_SIMD_CLONES=OFF

echo "== fuzzing the BMP decoder and the JPEG header readers =="
scripts/fuzz.sh 30
