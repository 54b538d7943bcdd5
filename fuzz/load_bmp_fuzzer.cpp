// libFuzzer target for the BMP decoder (built by scripts/fuzz.sh).
//
// Every input is decoded, whatever size its header declares: the decoder
// refuses pictures past the toolkit's limit on picture bytes before it
// allocates, and with that limit at 1 MiB no input costs more than a
// millisecond or so.

#include <FL/Fl_RGB_Image.H>

#include <cstddef>
#include <cstdint>

#include "rgbtools/rgbtools.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  Fl_RGB_Image::max_size(std::size_t(1) << 20);
  Fl_RGB_Image* img = rgbtools::load_bmp(data, static_cast<unsigned>(size));
  rgbtools::discard_image(img);
  return 0;
}
