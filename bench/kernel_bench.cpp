// Convolution kernel timings on a 24-megapixel RGB picture; bench/compare.py
// runs the same work through Pillow and OpenCV beside them.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include "bench/bench_images.h"
#include "rgbtools/rgbtools.h"

namespace {

// "blur" is the 3 x 3 preset, "blurmore" the 5 x 5 one.
void apply_kernel(benchmark::State& state) {
  const imagecore::ImagePtr src = bench::noise_image(6000, 4000, 3);
  rgbtools::filter_kernel* kernel =
      rgbtools::create_kernel(state.range(0) == 3 ? "blur" : "blurmore");
  for (auto _ : state) {
    const imagecore::ImagePtr out(rgbtools::apply_kernel(src.get(), kernel));
    benchmark::DoNotOptimize(out.get());
  }
  rgbtools::discard_kernel(kernel);
}

}  // namespace

BENCHMARK(apply_kernel)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
