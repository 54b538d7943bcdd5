// Detail enhancement: each byte gains strength / 8 times the difference of
// its 5 x 5 and 9 x 9 box averages, in single precision, and a negative
// result is reflected rather than clamped.

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/box_average.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

constexpr unsigned fine_box = 5;
constexpr unsigned coarse_box = 9;
// Both averages are defined from this many pixels in from every edge.
constexpr std::uint64_t defined_from = coarse_box / 2;
constexpr float strength_step = 0.125f;
constexpr float max_byte = 255.0f;

// Writes the enhanced bytes into `dst`, which holds the source's bytes
// already (it may be the source itself: each byte is read only where it is
// written). Pixels in the margin keep their value, and so do pixels nearer
// than 4 to an edge, where one average or both are undefined.
void enhance(const unsigned char* src, unsigned char* dst, const imagecore::ImageShape& shape,
             unsigned strength, unsigned margin) {
  const std::uint64_t w = shape.w, h = shape.h, d = shape.d;
  std::uint64_t m = margin;
  if (w < 2 * m || h < 2 * m) m = 0;
  const std::uint64_t edge = std::max(m, defined_from);
  if (w <= 2 * edge || h <= 2 * edge) return;

  const imagecore::PixelArray fine =
      box_average_of(src, shape.w, shape.h, shape.d, shape.bytes, fine_box);
  const imagecore::PixelArray coarse =
      box_average_of(src, shape.w, shape.h, shape.d, shape.bytes, coarse_box);
  const unsigned char* a = fine.get();
  const unsigned char* b = coarse.get();
  const float s = float(strength) * strength_step;
  const std::size_t row_bytes = w * d;
  const std::size_t first = edge * d, last = (w - edge) * d;
  imagecore::parallel_for(h - 2 * edge, [&](std::size_t i) {
    const std::size_t row = (edge + i) * row_bytes;
    for (std::size_t j = row + first; j < row + last; ++j) {
      const float v = (float(a[j]) - float(b[j])) * s + float(src[j]);
      const float magnitude = std::fabs(v);
      dst[j] = magnitude > max_byte ? 255 : static_cast<unsigned char>(static_cast<int>(magnitude));
    }
  });
}

}  // namespace

Fl_RGB_Image* enhance_detail(const Fl_RGB_Image* image, unsigned strength, unsigned margin) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3) return nullptr;
  const unsigned char* src = imagecore::pixels(image);
  imagecore::PixelArray array = imagecore::new_pixels(shape->bytes);
  std::memcpy(array.get(), src, shape->bytes);
  enhance(src, array.get(), *shape, strength, margin);
  return imagecore::wrap_array(std::move(array), shape->w, shape->h, shape->d);
}

int enhance_detail_inplace(Fl_RGB_Image* image, unsigned strength, unsigned margin) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3) return 0;
  unsigned char* own = imagecore::pixels(image);
  enhance(own, own, *shape, strength, margin);
  image->uncache();
  return 1;
}

}  // namespace rgbtools
