// convert_image IN OUT.png|OUT.jpg [WIDTH HEIGHT]
//
// Opens a picture of any kind imageio decodes (told by its bytes, not its
// name), resamples it to WIDTH x HEIGHT with the Lanczos 3 filter when a size
// is given, and saves it as PNG or as JPEG at the default quality, as OUT's
// extension says (.png, .jpg or .jpeg). Exits with 0 on success and 1 on any
// failure, with the reason on standard error.

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "imageio/image_files.h"
#include "rgbtools/rgbtools.h"

namespace {

int fail(const char* message, const char* what) {
  std::fprintf(stderr, "convert_image: %s: %s\n", what, message);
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

bool ends_with(const char* text, const char* suffix) {
  const std::size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && strcasecmp(text + n - m, suffix) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: convert_image IN OUT.png|OUT.jpg [WIDTH HEIGHT]\n");
    return 1;
  }
  const char* out = argv[2];
  const bool png = ends_with(out, ".png");
  if (!png && !ends_with(out, ".jpg") && !ends_with(out, ".jpeg"))
    return fail("OUT must end in .png, .jpg or .jpeg", out);
  const unsigned width = argc == 5 ? parse_side(argv[3]) : 0;
  const unsigned height = argc == 5 ? parse_side(argv[4]) : 0;
  if (argc == 5 && (width == 0 || height == 0))
    return fail("WIDTH and HEIGHT must be 1 to 65535", argv[1]);

  imageio::OpenedImage opened = imageio::open_image(argv[1]);
  if (!opened.image) return fail(imageio::describe(opened.status), argv[1]);
  imagecore::ImagePtr picture = std::move(opened.image);
  if (argc == 5) {
    picture.reset(rgbtools::rescale(picture.get(), width, height, filter_number::lanczos3));
    if (!picture) return fail("cannot rescale", argv[1]);
  }
  const imageio::SaveStatus saved =
      png ? imageio::save_png(picture.get(), out) : imageio::save_jpeg(picture.get(), out);
  return saved == imageio::SaveStatus::saved ? 0 : fail(imageio::describe(saved), out);
}
