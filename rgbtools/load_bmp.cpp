/*
 * Decodes a BMP held in memory into a new image. It reads the layout and refuses more than
 * max_pixels pixels. Plain files then have their stored rows located first, while run-length files
 * decode straight from the cursor. Returns null on null data, 32 bytes or fewer, a bad layout, or
 * too many bytes.
 */
#include <FL/Fl_RGB_Image.H>

#include <cstdint>
#include <utility>

#include "imagecore/image.h"
#include "rgbtools/bmp_format.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

Fl_RGB_Image* load_bmp(const unsigned char* data, unsigned size, std::uint64_t max_pixels) {
  if (!data || size <= 32) return nullptr;
  ByteCursor in(data, size);
  BmpLayout layout;
  if (!read_bmp_layout(in, layout)) return nullptr;
  // The product is formed in 64 bits, so large sides cannot wrap before the comparison.
  if (std::uint64_t(layout.width) * layout.height > max_pixels) return nullptr;

  BmpRows stored;
  const bool rle = bmp_is_rle(layout);
  if (!rle && !locate_bmp_rows(in, layout, stored)) return nullptr;  // rows or mask cut short

  const std::size_t bytes = imagecore::image_bytes(layout.width, layout.height, layout.depth);
  if (bytes > Fl_RGB_Image::max_size()) return nullptr;
  imagecore::PixelArray pixels = imagecore::new_pixels(bytes);
  if (rle)
    decode_bmp_rle(in, layout, pixels.get());
  else
    decode_bmp_rows(stored, layout, pixels.get());
  return imagecore::wrap_array(std::move(pixels), layout.width, layout.height, layout.depth);
}

}  // namespace rgbtools
