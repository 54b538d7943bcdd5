// Box averages over windows of (2s + 1) x (2s + 1) pixels, s = size / 2,
// divided by size * size. Window sums are exact integers, so they are kept
// as running sums (one sum per byte position down the window's rows, slid a
// row at a time, and the window's sum slid along the row) instead of being
// added up afresh for every pixel: the quotients are the same either way,
// and a large size costs no more than a small one.

#include "rgbtools/box_average.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "imagecore/parallel.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

constexpr std::uint64_t max_byte = 255;
constexpr unsigned min_depth = 3;
constexpr unsigned min_size = 2;

}  // namespace

imagecore::PixelArray box_average_of(const unsigned char* pixels, unsigned w, unsigned h,
                                     unsigned d, std::size_t bytes, unsigned size) {
  imagecore::PixelArray out = imagecore::new_pixels(bytes);
  unsigned char* dst = out.get();
  const std::size_t s = size / 2;
  const std::size_t row_bytes = std::size_t(w) * d;
  const std::uint64_t divisor = std::uint64_t(size) * size;
  // Pixels closer than s to an edge have no whole window; they keep the
  // source's value, as does everything when no pixel has one.
  const bool has_inner = w > 2 * s && h > 2 * s;

  imagecore::parallel_blocks(h, [&](std::size_t first, std::size_t last) {
    // A window side is at most sqrt(2^32 / 3) pixels, since the buffer's
    // bytes fit 32 bits, so a sum down one side fits 32 bits; a whole
    // window's sum may not.
    std::vector<std::uint32_t> down;
    std::vector<std::uint64_t> window(d);
    for (std::size_t y = first; y < last; ++y) {
      const unsigned char* in = pixels + y * row_bytes;
      unsigned char* o = dst + y * row_bytes;
      if (!has_inner || y < s || y >= h - s) {
        std::memcpy(o, in, row_bytes);
        continue;
      }
      if (down.empty()) {
        down.assign(row_bytes, 0);
        for (std::size_t r = y - s; r <= y + s; ++r)
          for (std::size_t j = 0; j < row_bytes; ++j) down[j] += pixels[r * row_bytes + j];
      } else {
        const unsigned char* enter = pixels + (y + s) * row_bytes;
        const unsigned char* leave = pixels + (y - s - 1) * row_bytes;
        for (std::size_t j = 0; j < row_bytes; ++j) {
          down[j] += enter[j];
          down[j] -= leave[j];
        }
      }
      std::memcpy(o, in, s * d);
      std::memcpy(o + (w - s) * d, in + (w - s) * d, s * d);
      for (unsigned c = 0; c < d; ++c) {
        window[c] = 0;
        for (std::size_t x = 0; x <= 2 * s; ++x) window[c] += down[x * d + c];
      }
      for (std::size_t x = s; x < w - s; ++x) {
        for (unsigned c = 0; c < d; ++c) {
          const std::uint64_t mean = window[c] / divisor;
          o[x * d + c] = static_cast<unsigned char>(mean > max_byte ? max_byte : mean);
          if (x + 1 == w - s) continue;
          window[c] += down[(x + s + 1) * d + c];
          window[c] -= down[(x - s) * d + c];
        }
      }
    }
  });
  return out;
}

int box_average(unsigned char*& out, const unsigned char* pixels, unsigned w, unsigned h,
                unsigned d, unsigned size) {
  if (!pixels || d < min_depth || size < min_size) return 0;
  const std::size_t bytes = imagecore::image_bytes(w, h, d);
  if (bytes == 0) return 0;
  out = box_average_of(pixels, w, h, d, bytes, size).release();
  return 1;
}

}  // namespace rgbtools
