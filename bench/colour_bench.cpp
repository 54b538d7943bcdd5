// Generated images and opacity at full photo size; bench/colour_cases.py
// runs the same work through Pillow and OpenCV.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include "bench/bench_images.h"
#include "imagecore/image.h"
#include "rgbtools/rgbtools.h"

namespace {

// A fresh 6000 x 4000 RGB image is made on each pass, so its allocation counts in the time.
void solid_image(benchmark::State& state) {
  for (auto _ : state) {
    const imagecore::ImagePtr out(rgbtools::make_solid_image(6000, 4000, 3, 0x00332211));
    // DoNotOptimize stops the compiler from dropping a result that nothing reads.
    benchmark::DoNotOptimize(out.get());
  }
}

// Both gradients use the same size and colour pair, so the vertical and horizontal times compare
// directly.
void vertical_gradient(benchmark::State& state) {
  for (auto _ : state) {
    const imagecore::ImagePtr out(
        rgbtools::make_vertical_gradient(6000, 4000, 0x000000FF, 0xFFFFFFFF, 0));
    benchmark::DoNotOptimize(out.get());
  }
}

void horizontal_gradient(benchmark::State& state) {
  for (auto _ : state) {
    const imagecore::ImagePtr out(
        rgbtools::make_horizontal_gradient(6000, 4000, 0x000000FF, 0xFFFFFFFF, 0));
    benchmark::DoNotOptimize(out.get());
  }
}

// The source is built once, outside the timed loop; only making the copy at 0.5 opacity is
// measured.
void with_opacity(benchmark::State& state) {
  const imagecore::ImagePtr src = bench::noise_image(6000, 4000, 3);
  for (auto _ : state) {
    const imagecore::ImagePtr out(rgbtools::with_opacity(src.get(), 0.5f));
    benchmark::DoNotOptimize(out.get());
  }
}

}  // namespace

// Wall-clock time is reported, so work spread over threads counts as elapsed time rather than
// summed CPU time.
BENCHMARK(solid_image)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(vertical_gradient)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(horizontal_gradient)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(with_opacity)->Unit(benchmark::kMillisecond)->UseRealTime();
