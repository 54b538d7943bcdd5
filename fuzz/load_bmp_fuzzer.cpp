// libFuzzer target for the BMP decoder (built by scripts/fuzz_bmp.sh).
//
// Headers that pass validation but declare more than 2^16 pixels are only
// validated, not decoded: a decode of them is the same code at a larger size
// and would spend the run allocating gigabytes.

#include <cstddef>
#include <cstdint>

#include "rgbtools/bmp_format.h"
#include "rgbtools/rgbtools.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  rgbtools::ByteCursor in(data, size);
  rgbtools::BmpLayout layout;
  if (size > 32 && rgbtools::read_bmp_layout(in, layout) &&
      std::uint64_t(layout.width) * layout.height > (1u << 16))
    return 0;
  Fl_RGB_Image* img = rgbtools::load_bmp(data, static_cast<unsigned>(size));
  rgbtools::discard_image(img);
  return 0;
}
