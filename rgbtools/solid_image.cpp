// Images of one colour.

#include <FL/Fl_RGB_Image.H>

#include <cstdint>
#include <utility>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/pixel_fill.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

Fl_RGB_Image* make_solid_image(unsigned w, unsigned h, unsigned d, std::uint32_t colour) {
  // A depth past 4 would ask for bytes the colour word does not have.
  if (d != 3 && d != 4) return nullptr;
  const std::size_t bytes = imagecore::image_bytes(w, h, d);
  if (bytes == 0) return nullptr;
  unsigned char pixel[4];
  for (unsigned c = 0; c < 4; ++c) pixel[c] = static_cast<unsigned char>(colour >> (8 * c));
  imagecore::PixelArray array = imagecore::new_pixels(bytes);
  unsigned char* p = array.get();
  imagecore::parallel_blocks(std::size_t(w) * h, [&](std::size_t first, std::size_t last) {
    fill_pixels(p + first * d, last - first, pixel, d);
  });
  return imagecore::wrap_array(std::move(array), w, h, d);
}

}  // namespace rgbtools
