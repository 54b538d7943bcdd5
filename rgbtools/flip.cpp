// Mirrors, top to bottom and left to right, as new images and in place.
// The new-image forms write each destination row straight from its source
// row instead of copying the image and exchanging in the copy: the same
// bytes, with one pass over memory instead of two.

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <cstring>
#include <utility>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/pixel_moves.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

// Rows are exchanged through a small buffer, a piece at a time.
constexpr std::size_t swap_piece = 4096;

void swap_rows(unsigned char* a, unsigned char* b, std::size_t bytes) {
  unsigned char t[swap_piece];
  for (std::size_t done = 0; done < bytes; done += swap_piece) {
    const std::size_t n = std::min(swap_piece, bytes - done);
    std::memcpy(t, a + done, n);
    std::memcpy(a + done, b + done, n);
    std::memcpy(b + done, t, n);
  }
}

}  // namespace

Fl_RGB_Image* flip_vertical(const Fl_RGB_Image* image) {
  const auto shape = imagecore::shape_of(image);
  if (!shape) return nullptr;
  const std::size_t row_bytes = std::size_t(shape->w) * shape->d;
  const std::size_t h = shape->h;
  const unsigned char* src = imagecore::pixels(image);
  imagecore::PixelArray array = imagecore::new_pixels(shape->bytes);
  unsigned char* dst = array.get();
  imagecore::parallel_for(h, [=](std::size_t y) {
    std::memcpy(dst + y * row_bytes, src + (h - 1 - y) * row_bytes, row_bytes);
  });
  return imagecore::wrap_array(std::move(array), shape->w, shape->h, shape->d);
}

int flip_vertical_inplace(Fl_RGB_Image* image) {
  const auto shape = imagecore::shape_of(image);
  if (!shape) return 0;
  const std::size_t row_bytes = std::size_t(shape->w) * shape->d;
  const std::size_t h = shape->h;
  unsigned char* p = imagecore::pixels(image);
  imagecore::parallel_for(h / 2, [=](std::size_t i) {
    swap_rows(p + i * row_bytes, p + (h - 1 - i) * row_bytes, row_bytes);
  });
  image->uncache();
  return 1;
}

// Both horizontal mirrors run over rows rather than over column pairs: each
// row is mirrored alone, so the bytes are the same, and a thread walks
// memory in order.
Fl_RGB_Image* flip_horizontal(const Fl_RGB_Image* image) {
  const auto shape = imagecore::shape_of(image);
  if (!shape) return nullptr;
  const unsigned d = shape->d;
  const std::size_t w = shape->w, row_bytes = w * d;
  const unsigned char* src = imagecore::pixels(image);
  imagecore::PixelArray array = imagecore::new_pixels(shape->bytes);
  unsigned char* dst = array.get();
  by_depth(d, [&](auto depth) {
    constexpr unsigned D = decltype(depth)::value;
    imagecore::parallel_for(shape->h, [=](std::size_t y) {
      reversed_row<D>(dst + y * row_bytes, src + y * row_bytes, w, d);
    });
  });
  return imagecore::wrap_array(std::move(array), shape->w, shape->h, d);
}

int flip_horizontal_inplace(Fl_RGB_Image* image) {
  const auto shape = imagecore::shape_of(image);
  if (!shape) return 0;
  const unsigned d = shape->d;
  const std::size_t w = shape->w, row_bytes = w * d;
  unsigned char* p = imagecore::pixels(image);
  by_depth(d, [&](auto depth) {
    constexpr unsigned D = decltype(depth)::value;
    imagecore::parallel_for(shape->h,
                            [=](std::size_t y) { reverse_row<D>(p + y * row_bytes, w, d); });
  });
  image->uncache();
  return 1;
}

}  // namespace rgbtools
