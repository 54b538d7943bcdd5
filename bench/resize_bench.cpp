// Resampling and blur timings; bench/compare.py runs the same cases through
// Pillow and prints both side by side.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rgbtools/rgbtools.h"

namespace {

Fl_RGB_Image* noise(int w, int h, int d) {
  auto* array = new unsigned char[std::size_t(w) * h * d];
  std::uint32_t s = 12345;
  for (std::size_t i = 0; i < std::size_t(w) * h * d; ++i) {
    s = s * 1664525u + 1013904223u;
    array[i] = static_cast<unsigned char>(s >> 24);
  }
  return new Fl_RGB_Image(array, w, h, d, 0);
}

void rescale(benchmark::State& state) {
  const int sw = state.range(0), sh = state.range(1), W = state.range(2), H = state.range(3);
  const unsigned filter = state.range(4);
  Fl_RGB_Image* src = noise(sw, sh, 3);
  for (auto _ : state) {
    Fl_RGB_Image* out = rgbtools::rescale(src, W, H, filter);
    benchmark::DoNotOptimize(out);
    rgbtools::discard_image(out);
  }
  rgbtools::discard_image(src);
}

void blur(benchmark::State& state) {
  Fl_RGB_Image* src = noise(state.range(0), state.range(1), 3);
  for (auto _ : state) {
    Fl_RGB_Image* out = rgbtools::blur(src, 8);
    benchmark::DoNotOptimize(out);
    rgbtools::discard_image(out);
  }
  rgbtools::discard_image(src);
}

void shrink_cases(benchmark::internal::Benchmark* b) {
  for (int f = 0; f < 5; ++f) b->Args({6000, 4000, 640, 427, f});
  for (int f = 0; f < 5; ++f) b->Args({1000, 667, 3000, 2000, f});
}

}  // namespace

BENCHMARK(rescale)->Apply(shrink_cases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(blur)->Args({640, 50})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
