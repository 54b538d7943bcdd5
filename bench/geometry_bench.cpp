// Mirror, turn and crop timings on a 24-megapixel RGB picture, beside a
// plain copy of the same bytes into a new array; bench/compare.py runs the
// same work through Pillow and OpenCV beside them.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_images.h"
#include "rgbtools/rgbtools.h"

namespace {

constexpr int width = 6000, height = 4000;

template <Fl_RGB_Image* (*op)(const Fl_RGB_Image*)>
void geometry(benchmark::State& state) {
  const imagecore::ImagePtr src = bench::noise_image(width, height, 3);
  for (auto _ : state) {
    const imagecore::ImagePtr out(op(src.get()));
    benchmark::DoNotOptimize(out.get());
  }
}

void rotate_free(benchmark::State& state) {
  const imagecore::ImagePtr src = bench::noise_image(width, height, 3);
  for (auto _ : state) {
    const imagecore::ImagePtr out(rgbtools::rotate_free(src.get(), float(state.range(0))));
    benchmark::DoNotOptimize(out.get());
  }
}

void crop_centre(benchmark::State& state) {
  const imagecore::ImagePtr src = bench::noise_image(width, height, 3);
  for (auto _ : state) {
    const imagecore::ImagePtr out(
        rgbtools::crop(src.get(), width / 4, height / 4, width / 2, height / 2));
    benchmark::DoNotOptimize(out.get());
  }
}

// What the mirrors and turns are measured against: the image's bytes copied
// into a new array on one thread.
void copy_image(benchmark::State& state) {
  const imagecore::ImagePtr src = bench::noise_image(width, height, 3);
  const std::size_t bytes = std::size_t(width) * height * 3;
  for (auto _ : state) {
    const imagecore::PixelArray out = imagecore::new_pixels(bytes);
    std::memcpy(out.get(), imagecore::pixels(src.get()), bytes);
    benchmark::DoNotOptimize(out.get());
  }
}

}  // namespace

BENCHMARK(geometry<rgbtools::flip_horizontal>)
    ->Name("flip_horizontal")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(geometry<rgbtools::flip_vertical>)
    ->Name("flip_vertical")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(geometry<rgbtools::rotate_90>)
    ->Name("rotate_90")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(rotate_free)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(crop_centre)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(copy_image)->Unit(benchmark::kMillisecond)->UseRealTime();
