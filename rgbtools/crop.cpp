// Cutting a rectangle out of an image into a new one.

#include <FL/Fl_RGB_Image.H>

#include <cstring>
#include <utility>

#include "imagecore/image.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

// The rectangle is tested as x <= w and cw <= w - x (likewise down), which
// cannot overflow where x + cw could. An image of width or height 0 that has
// an array (such as an empty crop) still yields its empty rectangles. The
// copy runs on the calling thread: it is bound by memory, and waking other
// threads for it costs more than they save.
Fl_RGB_Image* crop(const Fl_RGB_Image* image, unsigned x, unsigned y, unsigned cw, unsigned ch) {
  const auto shape = imagecore::shape_of_any_size(image);
  if (!shape) return nullptr;
  const unsigned w = shape->w, h = shape->h, d = shape->d;
  if (x > w || y > h || cw > w - x || ch > h - y) return nullptr;

  // Inside an image whose bytes fit 32 bits, so does the rectangle's.
  const std::size_t src_row = std::size_t(w) * d, row_bytes = std::size_t(cw) * d;
  imagecore::PixelArray array = imagecore::new_pixels(row_bytes * ch);
  const unsigned char* src = imagecore::pixels(image);
  const std::size_t corner = std::size_t(y) * src_row + std::size_t(x) * d;
  unsigned char* dst = array.get();
  for (std::size_t r = 0; r < ch && row_bytes > 0; ++r)
    std::memcpy(dst + r * row_bytes, src + corner + r * src_row, row_bytes);
  return imagecore::wrap_array(std::move(array), cw, ch, d);
}

}  // namespace rgbtools
