// Resampling and blur timings; bench/compare.py runs the same cases through
// Pillow and prints both side by side.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_images.h"
#include "imagecore/parallel.h"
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

// One read of a 6000 x 4000 RGB picture, on every core: the floor under any
// operation that has to look at each source byte once.
void read_source(benchmark::State& state) {
  const imagecore::ImagePtr src = bench::noise_image(6000, 4000, 3);
  const auto* words = reinterpret_cast<const std::uint64_t*>(imagecore::pixels(src.get()));
  const std::size_t count = std::size_t(6000) * 4000 * 3 / sizeof(std::uint64_t);
  for (auto _ : state) {
    std::uint64_t total = 0;
    imagecore::parallel_blocks(count, [&](std::size_t first, std::size_t last) {
      std::uint64_t sum = 0;
      for (std::size_t i = first; i < last; ++i) sum += words[i];
#pragma omp atomic
      total += sum;
    });
    benchmark::DoNotOptimize(total);
  }
}

void shrink_cases(benchmark::internal::Benchmark* b) {
  for (unsigned f = 0; f < filter_number::count; ++f) b->Args({6000, 4000, 640, 427, f});
  for (unsigned f = 0; f < filter_number::count; ++f) b->Args({1000, 667, 3000, 2000, f});
}

}  // namespace

BENCHMARK(rescale)->Apply(shrink_cases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(read_source)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(blur)->Args({640, 50})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
