// Alpha maps: one byte per pixel, taken from an image or flat.

#include <FL/Fl_RGB_Image.H>

#include <cstdint>
#include <cstring>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/alpha_scale.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

unsigned make_alpha_map(unsigned char*& out, const Fl_RGB_Image* image, float factor) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || !colour_depth(shape->d)) return 0;
  const ScaleTable scale = scale_table(factor);
  const std::size_t count = std::size_t(shape->w) * shape->h;
  imagecore::PixelArray map = imagecore::new_pixels(count);
  const unsigned char* src = imagecore::pixels(image);
  unsigned char* dst = map.get();
  if (shape->d == 3) {
    imagecore::parallel_blocks(count, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        const unsigned char* s = src + i * 3;
        dst[i] = scale[(s[0] + s[1] + s[2]) / 3];
      }
    });
  } else {
    imagecore::parallel_blocks(count, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) dst[i] = scale[src[i * 4 + 3]];
    });
  }
  out = map.release();
  return static_cast<unsigned>(count);
}

unsigned make_flat_alpha_map(unsigned char*& out, unsigned w, unsigned h, unsigned char level) {
  // A count past 32 bits could not be returned; no such map is made.
  const std::uint64_t count = std::uint64_t(w) * h;
  if (count > imagecore::max_image_bytes) return 0;
  imagecore::PixelArray map = imagecore::new_pixels(count);
  unsigned char* dst = map.get();
  // The map holds the level itself, so a flat map may have any opacity, not
  // only full.
  imagecore::parallel_blocks(count, [&](std::size_t first, std::size_t last) {
    std::memset(dst + first, level, last - first);
  });
  out = map.release();
  return static_cast<unsigned>(count);
}

}  // namespace rgbtools
