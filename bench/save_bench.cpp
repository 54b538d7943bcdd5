// Opening the 24-megapixel JPEG photo with imageio::open_image, and saving
// it as PNG and as JPEG at quality 90 beside it: each save writes the whole
// file under a temporary name, syncs it to the disk and renames it over the
// last one. The photo comes from bench/make_bench_data.py, in the folder
// named by QUILLMERE_BENCH_DATA; without it these cases are skipped.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "imagecore/image.h"
#include "imageio/image_files.h"

namespace {

std::string data_file(const char* name) {
  const char* dir = std::getenv("QUILLMERE_BENCH_DATA");
  return dir ? std::string(dir) + "/" + name : std::string();
}

void open_photo(benchmark::State& state) {
  const std::string path = data_file("photo.jpg");
  if (path.empty()) {
    state.SkipWithError("no benchmark data");
    return;
  }
  for (auto _ : state) {
    const imageio::OpenedImage opened = imageio::open_image(path);
    benchmark::DoNotOptimize(opened.image.get());
  }
}

enum class Format { png, jpeg };

void save_photo(benchmark::State& state, Format format) {
  const std::string path = data_file("photo.jpg");
  const imageio::OpenedImage opened = imageio::open_image(path);
  if (!opened.image) {
    state.SkipWithError("no benchmark data");
    return;
  }
  const std::string out = data_file(format == Format::png ? "saved.png" : "saved.jpg");
  for (auto _ : state) {
    const imageio::SaveStatus status = format == Format::png
                                           ? imageio::save_png(opened.image.get(), out)
                                           : imageio::save_jpeg(opened.image.get(), out, 90);
    if (status != imageio::SaveStatus::saved) {
      state.SkipWithError(imageio::describe(status));
      break;
    }
  }
}

}  // namespace

BENCHMARK(open_photo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(save_photo, png, Format::png)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(save_photo, jpeg, Format::jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
