// Snapshots: the viewer's greyscale PNG of a full-HD display copy, and a
// window of the program's size drawn off screen, plain and blurred. The
// window cases need a display (scripts/bench.sh provides one) and are
// skipped without it.

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_images.h"
#include "rgbtools/rgbtools.h"
#include "viewer/image_viewer.h"

namespace {

void save_png(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Fl_ImageViewer viewer(0, 0, w, h);
  const imagecore::ImagePtr picture = bench::noise_image(w, h, 3);
  viewer.image(picture.get(), fit_to_height);  // the display copy is the picture itself
  char folder[] = "/tmp/quillmere-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/shot.png";
  for (auto _ : state) {
    if (!viewer.save_png(path.c_str())) {
      state.SkipWithError("save failed");
      break;
    }
  }
  std::remove(path.c_str());
  rmdir(folder);
}

// A shown window of the program's size, its whole area one noisy picture.
class PictureWindow {
 public:
  PictureWindow() : picture_(bench::noise_image(640, 440, 3)), window_(640, 440) {
    auto* box = new Fl_Box(FL_NO_BOX, 0, 0, 640, 440, nullptr);
    box->image(picture_.get());
    window_.end();
    window_.show();
    for (int i = 0; i < 20; ++i) Fl::wait(0.01);
  }
  ~PictureWindow() { window_.hide(); }
  Fl_Window* get() { return &window_; }

 private:
  imagecore::ImagePtr picture_;
  Fl_Double_Window window_;
};

template <class Snapshot>
void window_snapshot(benchmark::State& state, Snapshot snapshot) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  PictureWindow window;
  for (auto _ : state) {
    const imagecore::ImagePtr img(snapshot(window.get()));
    benchmark::DoNotOptimize(img.get());
  }
}

void snapshot_window(benchmark::State& state) {
  window_snapshot(state, [](Fl_Window* w) { return rgbtools::snapshot_window(w); });
}

void snapshot_window_blurred(benchmark::State& state) {
  window_snapshot(state, [](Fl_Window* w) { return rgbtools::snapshot_window_blurred(w, 8); });
}

}  // namespace

BENCHMARK(save_png)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(snapshot_window)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(snapshot_window_blurred)->Unit(benchmark::kMillisecond)->UseRealTime();
