#!/usr/bin/env bash
# Builds and checks everything CI checks: formatting and layering, an
# optimised build with its tests, its installed package and every benchmark
# case run once, an AddressSanitizer + UndefinedBehaviorSanitizer build with
# its tests, and a short fuzzing run of the BMP decoder and the JPEG header
# readers. Window tests run on a private Xvfb display started here; warnings
# are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
display=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")

# Window tests take the display one at a time and leave a core idle, so the
# command in `beside` runs next to the tests; its output follows theirs.
beside=()
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DQUILLMERE_WERROR=ON "$@" >/dev/null
  ninja -C "$dir"
  local job="" status=0
  if ((${#beside[@]} > 0)); then
    "${beside[@]}" >"$dir/beside.log" 2>&1 &
    job=$!
  fi
  (cd "$dir" && "${display[@]}" ctest --output-on-failure -j 2 --timeout 600) || status=$?
  if [[ -n $job ]]; then
    wait "$job" || status=$?
    echo "-- ${beside[*]}"
    cat "$dir/beside.log"
  fi
  return "$status"
}

# The package check comes first, so the benchmarks' Xvfb starts long after
# the tests' one: two `xvfb-run -a` at the same moment can pick one display.
package_and_benchmarks() {
  scripts/check_package.sh build/release
  echo "-- every benchmark case, once"
  # Small pictures stand in for the benchmarks' 24-megapixel ones; a case
  # that skips or reports an error fails the run.
  /usr/bin/python3 bench/make_bench_data.py build/release/bench_data 96x64
  QUILLMERE_BENCH_DATA="$PWD/build/release/bench_data" "${display[@]}" \
    build/release/bench/quillmere_bench --benchmark_min_time=0 \
    --benchmark_out=build/release/bench_once.json --benchmark_out_format=json >/dev/null
  /usr/bin/python3 - build/release/bench_once.json <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
failed = [r["name"] + ": " + r.get("error_message", "") for r in runs if r.get("error_occurred")]
if failed or not runs:
    sys.exit("benchmark cases failed:\n" + "\n".join(failed))
PY
}

echo "== formatting and layering =="
git ls-files '*.cpp' '*.h' '*.inc' | xargs clang-format --dry-run --Werror
/usr/bin/python3 scripts/check_layering.py
/usr/bin/python3 -m py_compile bench/*.py scripts/*.py

echo "== optimised build; beside its tests, the installed package and every benchmark case =="
beside=(package_and_benchmarks)
run_suite build/release -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_BENCH=ON
echo "== sanitizer build; beside its tests, fuzzing the BMP decoder and the JPEG header readers =="
beside=(scripts/fuzz.sh 15)
# Line tables are all the sanitizers' reports need; full debug information
# makes this build a third slower.
run_suite build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_SANITIZE=ON -DQUILLMERE_SIMD_CLONES=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
