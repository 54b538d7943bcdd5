// Blending a photo-sized overlay into a larger picture, and filling a
// many-pointed star across a full-size picture.

#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_images.h"
#include "rgbtools/rgbtools.h"

namespace {

constexpr int picture_w = 6000, picture_h = 4000;
constexpr int overlay_w = 3000, overlay_h = 2000;
constexpr int overlay_x = 1500, overlay_y = 1000;

void blend_onto_image(benchmark::State& state) {
  const int overlay_depth = static_cast<int>(state.range(0));
  const imagecore::ImagePtr picture = bench::noise_image(picture_w, picture_h, 3);
  const imagecore::ImagePtr overlay = bench::noise_image(overlay_w, overlay_h, overlay_depth, 99);
  for (auto _ : state)
    rgbtools::blend_onto_image(picture.get(), overlay.get(), overlay_x, overlay_y, 0.5f);
}

// The star of bench/blend_cases.py: points alternately on two circles about
// the picture's centre.
std::vector<int> star(int points) {
  constexpr double outer = 1990, inner = 1000, pi = 3.14159265358979323846;
  std::vector<int> v;
  for (int k = 0; k < points; ++k) {
    const double r = k % 2 ? inner : outer, angle = 2 * pi * k / points;
    v.push_back(static_cast<int>(std::lround(picture_w / 2 + r * std::cos(angle))));
    v.push_back(static_cast<int>(std::lround(picture_h / 2 + r * std::sin(angle))));
  }
  return v;
}

// The fill writes a trace line per row to standard output; it goes to
// /dev/null while the benchmark runs, so the time includes formatting and
// writing the trace but no terminal.
void fill_polygon(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const imagecore::ImagePtr picture = bench::noise_image(picture_w, picture_h, 3);
  const std::vector<int> vertices = star(points);
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  if (saved < 0 || !std::freopen("/dev/null", "w", stdout)) {
    state.SkipWithError("cannot send standard output to /dev/null");
    return;
  }
  for (auto _ : state)
    rgbtools::fill_polygon(picture.get(), vertices.data(), static_cast<unsigned>(points),
                           0x0000FF00);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
}

}  // namespace

BENCHMARK(blend_onto_image)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fill_polygon)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
