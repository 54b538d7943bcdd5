// The strip's cost per redraw (without reading the pixels back), and the two
// toolkit operations it leans on, at full photo size.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/frosted_strip.h"
#include "rgbtools/rgbtools.h"

namespace {

std::vector<unsigned char> noise(std::size_t bytes) {
  std::vector<unsigned char> v(bytes);
  std::uint32_t s = 777;
  for (auto& b : v) {
    s = s * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(s >> 24);
  }
  return v;
}

void strip_rebuild(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0));
  const auto captured = noise(std::size_t(w) * 50 * 3);
  std::vector<unsigned char> pixels(captured.size());
  for (auto _ : state) {
    std::memcpy(pixels.data(), captured.data(), pixels.size());
    Fl_RGB_Image strip(pixels.data(), w, 50, 3, 0);
    frost_backdrop(&strip);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void brightness_inplace(benchmark::State& state) {
  auto pixels = noise(6000u * 4000u * 3u);
  Fl_RGB_Image img(pixels.data(), 6000, 4000, 3, 0);
  for (auto _ : state) rgbtools::brightness_inplace(&img, -50);
}

void draw_line(benchmark::State& state) {
  auto pixels = noise(6000u * 4000u * 3u);
  Fl_RGB_Image img(pixels.data(), 6000, 4000, 3, 0);
  for (auto _ : state) {
    rgbtools::draw_line(&img, 0, 0, 6000, 4000, 0xFFFFFF80);     // diagonal
    rgbtools::draw_line(&img, 0, 2000, 6000, 2000, 0xFFFFFFFF);  // full row
  }
}

}  // namespace

BENCHMARK(strip_rebuild)->Arg(640)->Arg(1920)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(brightness_inplace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(draw_line)->Unit(benchmark::kMicrosecond)->UseRealTime();
