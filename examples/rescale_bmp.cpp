// rescale_bmp IN.bmp WIDTH HEIGHT OUT.png
//
// Reads a BMP file with rgbtools::load_bmp, resamples it to WIDTH x HEIGHT
// with the Lanczos 3 filter and writes the result as an 8-bit RGB or RGBA
// PNG with imageio::save_png. Exits with 0 on success and 1 on any failure,
// with a message on standard error.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "imageio/image_files.h"
#include "rgbtools/rgbtools.h"

namespace {

int fail(const char* message, const char* what) {
  std::fprintf(stderr, "rescale_bmp: %s: %s\n", message, what);
  return 1;
}

// A side from the command line: 1 .. 65535, or 0 for anything else.
unsigned parse_side(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v == 0 || v > 65535) return 0;
  return static_cast<unsigned>(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: rescale_bmp IN.bmp WIDTH HEIGHT OUT.png\n");
    return 1;
  }
  const unsigned width = parse_side(argv[2]), height = parse_side(argv[3]);
  if (width == 0 || height == 0) return fail("WIDTH and HEIGHT must be 1 to 65535", argv[1]);

  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail("cannot open", argv[1]);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  if (bytes.size() > std::numeric_limits<unsigned>::max()) return fail("too large", argv[1]);

  const rgbtools::ImageHandle source(
      rgbtools::load_bmp(bytes.data(), static_cast<unsigned>(bytes.size())));
  if (!source) return fail("not a BMP file it can decode", argv[1]);
  const rgbtools::ImageHandle scaled(
      rgbtools::rescale(source.get(), width, height, filter_number::lanczos3));
  if (!scaled) return fail("cannot rescale", argv[1]);
  const imageio::SaveStatus saved = imageio::save_png(scaled.get(), argv[4]);
  return saved == imageio::SaveStatus::saved ? 0 : fail(imageio::describe(saved), argv[4]);
}
