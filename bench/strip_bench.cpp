// The strip's cost per redraw (without reading the pixels back), and the two
// toolkit operations it leans on, at full photo size.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/frosted_strip.h"
#include "bench/bench_images.h"
#include "rgbtools/rgbtools.h"

namespace {

// Each pass first restores the captured pixels, so frost_backdrop always works on the same
// unfrosted 50-row strip rather than on its own previous output.
void strip_rebuild(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const imagecore::ImagePtr captured = bench::noise_image(w, 50, 3, 777);
  const imagecore::ImagePtr strip = bench::noise_image(w, 50, 3);
  // Computed in size_t: for the 1920 case, 1920 * 50 * 3 = 288000 bytes copied per pass.
  const std::size_t bytes = std::size_t(w) * 50 * 3;
  for (auto _ : state) {
    std::memcpy(imagecore::pixels(strip.get()), imagecore::pixels(captured.get()), bytes);
    frost_backdrop(strip.get());
    // Keeps the frosted pixels observed so the copy and frosting are not optimized away.
    benchmark::DoNotOptimize(imagecore::pixels(strip.get()));
  }
}

void brightness_inplace(benchmark::State& state) {
  const imagecore::ImagePtr img = bench::noise_image(6000, 4000, 3);
  // The same 6000 x 4000 image (24 million pixels) is darkened again on every pass.
  for (auto _ : state) rgbtools::brightness_inplace(img.get(), -50);
}

void draw_line(benchmark::State& state) {
  const imagecore::ImagePtr img = bench::noise_image(6000, 4000, 3);
  for (auto _ : state) {
    // Corner to corner across the whole image.
    rgbtools::draw_line(img.get(), 0, 0, 6000, 4000, 0xFFFFFF80);     // diagonal
    rgbtools::draw_line(img.get(), 0, 2000, 6000, 2000, 0xFFFFFFFF);  // full row
  }
}

}  // namespace

BENCHMARK(strip_rebuild)->Arg(640)->Arg(1920)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(brightness_inplace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(draw_line)->Unit(benchmark::kMicrosecond)->UseRealTime();
