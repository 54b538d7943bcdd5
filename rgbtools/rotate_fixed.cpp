// Quarter and half turns into new images. Each destination pixel is written
// exactly once, straight from its source pixel.

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <utility>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/pixel_moves.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

// Quarter turns move pixels in square tiles of this many pixels a side, so
// that the source rows a tile reads stay in the cache while the tile's
// destination rows are written in order.
constexpr std::size_t tile = 64;
constexpr std::size_t cache_line = 64;

enum class Turn { clockwise, counter_clockwise };

// Source pixel (x, y) goes to (h - 1 - y, x) clockwise and to (y, w - 1 - x)
// counter-clockwise; either way source column x becomes one destination
// row. The work is split by destination rows (source columns), not by
// source rows: each destination pixel depends on one source pixel alone,
// so the bytes are the same, and each thread writes only its own rows.
template <unsigned D>
void quarter_turn(const unsigned char* src, std::size_t w, std::size_t h, unsigned d,
                  unsigned char* dst, Turn turn) {
  const std::size_t step = D ? D : d;
  const std::size_t src_row = w * step, dst_row = h * step;
  const std::size_t tiles = (w + tile - 1) / tile;
  imagecore::parallel_for(tiles, [=](std::size_t t) {
    const std::size_t x0 = t * tile, x1 = std::min(w, x0 + tile);
    for (std::size_t y0 = 0; y0 < h; y0 += tile) {
      const std::size_t y1 = std::min(h, y0 + tile);
      // A tile walks down its source columns, which the processor does not
      // foresee; the next tile's source rows are asked for in advance.
      for (std::size_t y = y1; y < std::min(h, y1 + tile); ++y)
        for (std::size_t b = x0 * step; b < x1 * step; b += cache_line)
          __builtin_prefetch(src + y * src_row + b);
      for (std::size_t x = x0; x < x1; ++x) {
        const unsigned char* column = src + x * step;
        if (turn == Turn::clockwise) {
          unsigned char* out = dst + x * dst_row + (h - 1) * step;
          for (std::size_t y = y0; y < y1; ++y)
            copy_pixel<D>(out - y * step, column + y * src_row, d);
        } else {
          unsigned char* out = dst + (w - 1 - x) * dst_row;
          for (std::size_t y = y0; y < y1; ++y)
            copy_pixel<D>(out + y * step, column + y * src_row, d);
        }
      }
    }
  });
}

Fl_RGB_Image* turned(const Fl_RGB_Image* image, Turn turn) {
  const auto shape = imagecore::shape_of(image);
  if (!shape) return nullptr;
  const unsigned char* src = imagecore::pixels(image);
  imagecore::PixelArray array = imagecore::new_pixels(shape->bytes);
  by_depth(shape->d, [&](auto depth) {
    quarter_turn<decltype(depth)::value>(src, shape->w, shape->h, shape->d, array.get(), turn);
  });
  return imagecore::wrap_array(std::move(array), shape->h, shape->w, shape->d);
}

}  // namespace

Fl_RGB_Image* rotate_90(const Fl_RGB_Image* image) { return turned(image, Turn::clockwise); }

Fl_RGB_Image* rotate_270(const Fl_RGB_Image* image) {
  return turned(image, Turn::counter_clockwise);
}

// Pixel n of the result, in row order, is pixel N - 1 - n of the source:
// destination row y is source row h - 1 - y reversed, written in one pass
// instead of copying the image and exchanging pixel pairs in the copy.
Fl_RGB_Image* rotate_180(const Fl_RGB_Image* image) {
  const auto shape = imagecore::shape_of(image);
  if (!shape) return nullptr;
  const unsigned d = shape->d;
  const std::size_t w = shape->w, h = shape->h, row_bytes = w * d;
  const unsigned char* src = imagecore::pixels(image);
  imagecore::PixelArray array = imagecore::new_pixels(shape->bytes);
  unsigned char* dst = array.get();
  by_depth(d, [&](auto depth) {
    constexpr unsigned D = decltype(depth)::value;
    imagecore::parallel_for(h, [=](std::size_t y) {
      reversed_row<D>(dst + y * row_bytes, src + (h - 1 - y) * row_bytes, w, d);
    });
  });
  return imagecore::wrap_array(std::move(array), shape->w, shape->h, d);
}

}  // namespace rgbtools
