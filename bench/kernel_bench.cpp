// Convolution kernel timings on a 24-megapixel RGB picture; bench/compare.py
// runs the same work through Pillow and OpenCV beside them.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include "bench/bench_images.h"
#include "rgbtools/rgbtools.h"

namespace {

// A 3 x 3 Gaussian of deviation 1, whose weights are no whole multiples of
// one float: it takes the double path.
constexpr float gaussian_weights[] = {0.075114f, 0.123841f, 0.075114f, 0.123841f, 0.20418f,
                                      0.123841f, 0.075114f, 0.123841f, 0.075114f};

rgbtools::filter_kernel* gaussian() {
  rgbtools::filter_kernel* kernel = rgbtools::create_kernel(nullptr);
  rgbtools::init_kernel(kernel, 3, 3, 1.0f, 0.0f, gaussian_weights);
  return kernel;
}

// A preset by name, or the Gaussian for none.
void apply_kernel(benchmark::State& state, const char* preset) {
  const imagecore::ImagePtr src = bench::noise_image(6000, 4000, 3);
  rgbtools::filter_kernel* kernel = preset ? rgbtools::create_kernel(preset) : gaussian();
  for (auto _ : state) {
    const imagecore::ImagePtr out(rgbtools::apply_kernel(src.get(), kernel));
    benchmark::DoNotOptimize(out.get());
  }
  rgbtools::discard_kernel(kernel);
}

}  // namespace

BENCHMARK_CAPTURE(apply_kernel, blur, "blur")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(apply_kernel, blurmore, "blurmore")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(apply_kernel, sharpen, "sharpen")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(apply_kernel, gaussian, nullptr)->Unit(benchmark::kMillisecond)->UseRealTime();
