// Resampling and blur timings; bench/compare.py runs the same cases through
// Pillow and prints both side by side.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include "bench/bench_images.h"
#include "resize/filter_numbers.h"
#include "rgbtools/rgbtools.h"

namespace {

void rescale(benchmark::State& state) {
  const int sw = state.range(0), sh = state.range(1), W = state.range(2), H = state.range(3);
  const unsigned filter = state.range(4);
  const imagecore::ImagePtr src = bench::noise_image(sw, sh, 3);
  for (auto _ : state) {
    const imagecore::ImagePtr out(rgbtools::rescale(src.get(), W, H, filter));
    benchmark::DoNotOptimize(out.get());
  }
}

void blur(benchmark::State& state) {
  const imagecore::ImagePtr src = bench::noise_image(state.range(0), state.range(1), 3);
  for (auto _ : state) {
    const imagecore::ImagePtr out(rgbtools::blur(src.get(), 8));
    benchmark::DoNotOptimize(out.get());
  }
}

void shrink_cases(benchmark::internal::Benchmark* b) {
  for (unsigned f = 0; f < filter_number::count; ++f) b->Args({6000, 4000, 640, 427, f});
  for (unsigned f = 0; f < filter_number::count; ++f) b->Args({1000, 667, 3000, 2000, f});
}

}  // namespace

BENCHMARK(rescale)->Apply(shrink_cases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(blur)->Args({640, 50})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
