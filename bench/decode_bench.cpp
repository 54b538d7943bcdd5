// Decoding 24-megapixel pictures: the BMP decoder on four kinds of file, the
// whole intake of a JPEG against the JPEG decode alone, the conversion of
// an Adobe RGB photo to sRGB against that decode, and a WebP, GIF, TIFF and
// HEIC of the same photo. The files come
// from bench/make_bench_data.py, in the folder named by QUILLMERE_BENCH_DATA;
// without it these cases are skipped.

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/wmain.h"
#include "imagecore/image.h"
#include "imageio/colour_profile.h"
#include "imageio/decode_image.h"
#include "imageio/embedded_profile.h"
#include "imageio/file_kind.h"
#include "imageio/jpeg_rgb.h"
#include "rgbtools/rgbtools.h"

namespace {

std::string data_file(const char* name) {
  const char* dir = std::getenv("QUILLMERE_BENCH_DATA");
  return dir ? std::string(dir) + "/" + name : std::string();
}

std::vector<unsigned char> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

void load_bmp(benchmark::State& state, const char* name) {
  const auto bytes = read_all(data_file(name));
  if (bytes.empty()) {
    state.SkipWithError("no benchmark data");
    return;
  }
  for (auto _ : state) {
    const imagecore::ImagePtr img(rgbtools::load_bmp(bytes.data(), unsigned(bytes.size())));
    benchmark::DoNotOptimize(img.get());
  }
}

void jpeg_decode(benchmark::State& state) {
  const auto bytes = read_all(data_file("photo.jpg"));
  if (bytes.empty()) {
    state.SkipWithError("no benchmark data");
    return;
  }
  for (auto _ : state) {
    const imagecore::ImagePtr img = imageio::decode_rgb_jpeg(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(img.get());
  }
}

// The decoded photo converted in place from its embedded profile, the
// transform made afresh each time as the intake makes it. The samples
// change each pass, but an 8-bit transform's work does not depend on them.
void adobe_rgb_to_srgb(benchmark::State& state) {
  const auto bytes = read_all(data_file("photo_adobe_rgb.jpg"));
  const imageio::IccProfile icc = imageio::jpeg_icc_profile(bytes.data(), bytes.size());
  const imagecore::ImagePtr img = imageio::decode_rgb_jpeg(bytes.data(), bytes.size());
  if (icc.empty() || !img) {
    state.SkipWithError("no benchmark data");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(imageio::convert_to_srgb(img.get(), icc));
}

// A file of one of the further kinds decoded from memory as a drop
// decodes it: the declared size, the library's decode, the turn and colour.
void decode_file(benchmark::State& state, const char* name) {
  const auto bytes = read_all(data_file(name));
  const std::optional<imageio::FileKind> kind = imageio::file_kind(bytes.data(), bytes.size());
  if (!kind) {
    state.SkipWithError("no benchmark data");
    return;
  }
  imageio::ImageFile file{*kind, imagecore::new_pixels(bytes.size()), bytes.size()};
  std::memcpy(file.bytes.get(), bytes.data(), bytes.size());
  for (auto _ : state) {
    const imagecore::ImagePtr img = imageio::decode_image(file);
    if (!img) state.SkipWithError("the file did not decode");
    benchmark::DoNotOptimize(img.get());
  }
}

// Read, sniff, decode, keep, the viewer's copy and its fit to 640 x 440.
void jpeg_intake(benchmark::State& state) {
  const std::string path = data_file("photo.jpg");
  if (path.empty()) {
    state.SkipWithError("no benchmark data");
    return;
  }
  WMain main_window(0, nullptr);
  for (auto _ : state) {
    main_window.on_drop_files(main_window.viewer, path.c_str());
    benchmark::DoNotOptimize(main_window.current_image);
  }
  main_window.window->hide();
}

}  // namespace

BENCHMARK_CAPTURE(load_bmp, rgb24, "rgb24.bmp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(load_bmp, rgba32, "rgba32.bmp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(load_bmp, palette8, "palette8.bmp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(load_bmp, rle8, "rle8.bmp")->Unit(benchmark::kMillisecond)->UseRealTime();
// A few hundred milliseconds an iteration: these run longer, so that page
// reuse settles and two or three iterations do not decide the figure.
BENCHMARK(jpeg_decode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4);
BENCHMARK(adobe_rgb_to_srgb)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4);
BENCHMARK_CAPTURE(decode_file, jpeg, "photo.jpg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(decode_file, jpeg_adobe_rgb, "photo_adobe_rgb.jpg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(decode_file, webp, "photo.webp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(decode_file, gif, "photo.gif")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(decode_file, tiff, "photo.tiff")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(decode_file, heic, "photo.heic")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(jpeg_intake)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4);
