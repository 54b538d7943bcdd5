// Applying a convolution kernel with wrap-around edges. Every output byte is
// its own sum, in double precision, over kernel columns (outer) and kernel
// rows (inner), of the float weight widened to double times the source byte:
// a product that double holds exactly. Vectors only ever run across output
// bytes, so each sum takes its terms in exactly that order.

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "imagecore/simd.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef int v4i __attribute__((vector_size(16)));

// The largest kernel a record describes faithfully: its count is 8 bits.
constexpr unsigned max_taps = 255;

// The output is made in tiles of up to tile_pixels columns by band_rows
// rows. A tile widens each source row it reads to doubles once, wrap-around
// already applied, and keeps the last `height` of them in a ring.
constexpr std::size_t tile_pixels = 128;
constexpr std::size_t band_rows = 64;
constexpr std::size_t lanes = 4;
constexpr std::size_t block = 4 * lanes;  // output bytes summed side by side

// Everything the tiles share, fixed before the loop.
struct Plan {
  const unsigned char* src;
  unsigned char* dst;
  std::size_t w, h, d;
  unsigned width, height, left, up;  // left, up: taps left of and above the centre
  std::vector<double> weight;        // in summing order: index k * height + r
  double factor, bias;
};

bool usable(const filter_kernel* kernel) {
  if (!kernel || !kernel->values) return false;
  if (kernel->width == 0 || kernel->height == 0 || kernel->count == 0) return false;
  return unsigned(kernel->width) * kernel->height == kernel->count;
}

Plan plan_of(const filter_kernel& kernel, const unsigned char* src, unsigned char* dst, unsigned w,
             unsigned h, unsigned d) {
  Plan p{src,
         dst,
         w,
         h,
         d,
         kernel.width,
         kernel.height,
         kernel.width / 2u,
         kernel.height / 2u,
         {},
         double(kernel.factor),
         double(kernel.bias)};
  for (unsigned k = 0; k < p.width; ++k)
    for (unsigned r = 0; r < p.height; ++r)
      p.weight.push_back(double(kernel.values[r * p.width + k]));
  return p;
}

// i modulo n, taken into 0 .. n - 1.
std::size_t wrapped(std::int64_t i, std::size_t n) {
  const std::int64_t m = i % std::int64_t(n);
  return std::size_t(m < 0 ? m + std::int64_t(n) : m);
}

// The `count` pixels of source row `row` from column `first` on, wrapping
// round the row's ends as often as needed, as doubles.
[[gnu::always_inline]] inline void widen(const Plan& p, const unsigned char* row,
                                         std::int64_t first, std::size_t count, double* out) {
  for (std::size_t done = 0; done < count;) {
    const std::size_t x = wrapped(first + std::int64_t(done), p.w);
    const std::size_t n = std::min(count - done, p.w - x);
    const unsigned char* s = row + x * p.d;
    double* o = out + done * p.d;
    for (std::size_t i = 0; i < n * p.d; ++i) o[i] = double(s[i]);
    done += n;
  }
}

inline void add_products(v4d& sum, const double* q, double w) {
  v4d x;
  std::memcpy(&x, q, sizeof x);
  sum += x * w;
}

// factor * sum + bias, limited to 0 .. 255 (a value that is not a number
// gives 0) and truncated, for four bytes.
inline void store_bytes(const v4d& sum, const Plan& p, unsigned char* out) {
  const v4d zero = {0.0, 0.0, 0.0, 0.0}, top = {255.0, 255.0, 255.0, 255.0};
  v4d v = sum * p.factor + p.bias;
  v = v > zero ? v : zero;
  v = v > top ? top : v;
  const v4i bytes = __builtin_convertvector(v, v4i);
  for (std::size_t l = 0; l < lanes; ++l) out[l] = static_cast<unsigned char>(bytes[l]);
}

// One output row of a tile, `bytes` long; rows[r] is the widened source row
// for kernel row r, starting at the tile's first tap column. The sums of
// the last block may run into the rows' padding; those bytes are dropped.
[[gnu::always_inline]] inline void tile_row(const Plan& p, const double* const* rows,
                                            std::size_t bytes, unsigned char* out) {
  for (std::size_t j = 0; j < bytes; j += block) {
    v4d s0 = {0.0, 0.0, 0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
    const double* w = p.weight.data();
    for (unsigned k = 0; k < p.width; ++k) {
      const std::size_t at = j + k * p.d;
      for (unsigned r = 0; r < p.height; ++r, ++w) {
        const double* q = rows[r] + at;
        add_products(s0, q, *w);
        add_products(s1, q + lanes, *w);
        add_products(s2, q + 2 * lanes, *w);
        add_products(s3, q + 3 * lanes, *w);
      }
    }
    unsigned char b[block];
    store_bytes(s0, p, b);
    store_bytes(s1, p, b + lanes);
    store_bytes(s2, p, b + 2 * lanes);
    store_bytes(s3, p, b + 3 * lanes);
    std::memcpy(out + j, b, std::min(block, bytes - j));
  }
}

// The tiles first .. last-1, numbered row of tiles by row of tiles.
[[gnu::always_inline]] inline void convolve_tiles(const Plan& p, std::size_t first,
                                                  std::size_t last) {
  const std::size_t tiles = (p.w + tile_pixels - 1) / tile_pixels;
  const std::size_t row_bytes = p.w * p.d;
  const std::size_t slot = (std::min(tile_pixels, p.w) + p.width - 1) * p.d + block;
  std::vector<double> ring(slot * p.height, 0.0);
  for (std::size_t item = first; item < last; ++item) {
    const std::size_t x0 = (item % tiles) * tile_pixels, y0 = (item / tiles) * band_rows;
    const std::size_t x1 = std::min(p.w, x0 + tile_pixels), y1 = std::min(p.h, y0 + band_rows);
    const std::size_t span = x1 - x0 + p.width - 1;
    const std::int64_t from_x = std::int64_t(x0) - p.left;
    const std::int64_t from_y = std::int64_t(y0) - p.up;
    auto widen_row = [&](std::size_t q) {
      const unsigned char* row = p.src + wrapped(from_y + std::int64_t(q), p.h) * row_bytes;
      widen(p, row, from_x, span, ring.data() + (q % p.height) * slot);
    };
    for (std::size_t q = 0; q + 1 < p.height; ++q) widen_row(q);
    const double* rows[max_taps];
    for (std::size_t i = 0; i < y1 - y0; ++i) {
      widen_row(i + p.height - 1);
      for (unsigned r = 0; r < p.height; ++r) rows[r] = ring.data() + ((i + r) % p.height) * slot;
      tile_row(p, rows, (x1 - x0) * p.d, p.dst + (y0 + i) * row_bytes + x0 * p.d);
    }
  }
}

void convolve_plain(const Plan& p, std::size_t first, std::size_t last) {
  convolve_tiles(p, first, last);
}

QUILLMERE_AVX2 void convolve_avx2(const Plan& p, std::size_t first, std::size_t last) {
  convolve_tiles(p, first, last);
}

// The kernel over the source into the destination. The work is split by
// tiles, each made from top to bottom, rather than by single columns: every
// output byte is computed alone from the unchanging source, so the bytes
// are the same either way and at every thread count.
void convolve(const Plan& p) {
  const std::size_t tiles = (p.w + tile_pixels - 1) / tile_pixels;
  const std::size_t bands = (p.h + band_rows - 1) / band_rows;
  const auto tiles_of = imagecore::use_avx2() ? convolve_avx2 : convolve_plain;
  imagecore::parallel_blocks(
      tiles * bands, [&](std::size_t first, std::size_t last) { tiles_of(p, first, last); });
}

}  // namespace

Fl_RGB_Image* apply_kernel(const Fl_RGB_Image* image, const filter_kernel* kernel) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3 || !usable(kernel)) return nullptr;
  imagecore::PixelArray array = imagecore::new_pixels(shape->bytes);
  convolve(plan_of(*kernel, imagecore::pixels(image), array.get(), shape->w, shape->h, shape->d));
  return imagecore::wrap_array(std::move(array), shape->w, shape->h, shape->d);
}

int apply_kernel_inplace(Fl_RGB_Image* image, const filter_kernel* kernel) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3 || !usable(kernel)) return 0;
  // Every output reads its neighbours as they were before the call.
  unsigned char* own = imagecore::pixels(image);
  imagecore::PixelArray before = imagecore::new_pixels(shape->bytes);
  std::memcpy(before.get(), own, shape->bytes);
  convolve(plan_of(*kernel, before.get(), own, shape->w, shape->h, shape->d));
  return 1;
}

}  // namespace rgbtools
