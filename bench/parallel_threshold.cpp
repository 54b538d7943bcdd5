// Where spreading a job over threads stops paying: the frosted strip's
// rebuild, whose steps are what frost_backdrop runs, at widths around the
// window's, on one thread and on two. The widths where two threads start
// winning set imagecore::small_job_bytes; run it beside a busy process too
// (taskset -c 1 sh -c 'while :; do :; done').

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstring>

#include "bench/bench_images.h"
#include "rgbtools/rgbtools.h"

namespace {

constexpr int strip_height = 50;

void strip_steps_on_threads(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const int saved = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(state.range(1)));
  const imagecore::ImagePtr captured = bench::noise_image(w, strip_height, 3, 777);
  const imagecore::ImagePtr strip = bench::noise_image(w, strip_height, 3);
  const std::size_t bytes = std::size_t(w) * strip_height * 3;
  for (auto _ : state) {
    std::memcpy(imagecore::pixels(strip.get()), imagecore::pixels(captured.get()), bytes);
    rgbtools::brightness_inplace(strip.get(), -50);
    rgbtools::draw_line(strip.get(), 0, 0, w, 0, 0xFFFFFFFF);
    rgbtools::draw_line(strip.get(), 0, 2, w, 2, 0xFFFFFFFF);
    rgbtools::draw_line(strip.get(), 0, strip_height - 1, w, strip_height - 1, 0xFFFFFFFF);
    rgbtools::blur_inplace(strip.get(), 8);
    rgbtools::draw_line(strip.get(), 0, strip_height - 1, w, strip_height - 1, 0xFFFFFF1F);
    benchmark::DoNotOptimize(imagecore::pixels(strip.get()));
  }
  state.counters["bytes"] = double(bytes);
  omp_set_num_threads(saved);
}

}  // namespace

BENCHMARK(strip_steps_on_threads)
    ->ArgsProduct({{320, 640, 1280, 1920, 2560, 3840, 5120, 7680}, {1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
