// rescale_bmp IN.bmp WIDTH HEIGHT OUT.png
//
// Reads a BMP file with rgbtools::load_bmp, resamples it to WIDTH x HEIGHT
// with the Lanczos 3 filter and writes the result as an 8-bit RGB or RGBA
// PNG with libpng. Exits with 0 on success and 1 on any failure, with a
// message on standard error.

#include <FL/Fl_RGB_Image.H>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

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

bool write_png(const char* path, const Fl_RGB_Image& image) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    const int w = image.w(), h = image.h(), d = image.d();
    png_init_io(png, file);
    png_set_IHDR(png, info, w, h, 8, d == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The toolkit's images have packed rows, top to bottom.
    const auto* pixels = reinterpret_cast<const unsigned char*>(image.data()[0]);
    for (int y = 0; y < h; ++y)
      png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * w * d));
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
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
  return write_png(argv[4], *scaled) ? 0 : fail("cannot write", argv[4]);
}
