// Applying a convolution kernel with wrap-around edges. Every output byte is
// its own sum, in double precision, over kernel columns (outer) and kernel
// rows (inner), of the float weight widened to double times the source byte:
// a product that double holds exactly. Vectors only ever run across output
// bytes, so each sum takes its terms in exactly that order.

#include <FL/Fl_RGB_Image.H>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef unsigned char v4u8 __attribute__((vector_size(4)));

// The largest kernel a record describes faithfully: its count is 8 bits.
constexpr unsigned max_taps = 255;

// What every output row shares, built once per call before the loop.
struct Taps {
  unsigned width, height;
  unsigned left, up;                   // taps left of and above the centre
  std::vector<double> weight;          // in summing order: index k * height + r
  std::vector<std::ptrdiff_t> offset;  // byte offset of kernel column k from the centre
  double factor, bias;
};

bool usable(const filter_kernel* kernel) {
  if (!kernel || !kernel->values) return false;
  if (kernel->width == 0 || kernel->height == 0 || kernel->count == 0) return false;
  return unsigned(kernel->width) * kernel->height == kernel->count;
}

Taps taps_of(const filter_kernel& kernel, unsigned d) {
  Taps t{kernel.width, kernel.height,         kernel.width / 2u,  kernel.height / 2u, {},
         {},           double(kernel.factor), double(kernel.bias)};
  for (unsigned k = 0; k < t.width; ++k) {
    t.offset.push_back((std::ptrdiff_t(k) - std::ptrdiff_t(t.left)) * std::ptrdiff_t(d));
    for (unsigned r = 0; r < t.height; ++r)
      t.weight.push_back(double(kernel.values[r * t.width + k]));
  }
  return t;
}

// i modulo n, taken into 0 .. n - 1.
std::size_t wrapped(std::int64_t i, std::size_t n) {
  const std::int64_t m = i % std::int64_t(n);
  return std::size_t(m < 0 ? m + std::int64_t(n) : m);
}

// Limited to 0 .. 255, then truncated; a sum that is not a number gives 0.
inline unsigned char to_byte(double v) {
  if (!(v > 0.0)) return 0;
  if (v > 255.0) return 255;
  return static_cast<unsigned char>(static_cast<int>(v));
}

// sum += the four bytes at p, widened, times w.
inline void add_products(v4d& sum, const unsigned char* p, double w) {
  v4u8 b;
  std::memcpy(&b, p, sizeof b);
  sum += __builtin_convertvector(b, v4d) * w;
}

#if QUILLMERE_SIMD_CLONES
#define KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KERNEL_CLONES
#endif

constexpr std::size_t lanes = 4;
constexpr std::size_t block = 4 * lanes;

// Output bytes first .. last - 1 of one row, all of whose taps lie inside
// the source rows: the byte for tap column k sits at offset[k] from its own.
KERNEL_CLONES void inner_bytes(const Taps& t, const unsigned char* const* rows, std::size_t first,
                               std::size_t last, unsigned char* out) {
  std::size_t j = first;
  for (; j + block <= last; j += block) {
    v4d s0 = {0.0, 0.0, 0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
    const double* w = t.weight.data();
    for (unsigned k = 0; k < t.width; ++k) {
      const std::ptrdiff_t at = std::ptrdiff_t(j) + t.offset[k];
      for (unsigned r = 0; r < t.height; ++r, ++w) {
        const unsigned char* p = rows[r] + at;
        add_products(s0, p, *w);
        add_products(s1, p + lanes, *w);
        add_products(s2, p + 2 * lanes, *w);
        add_products(s3, p + 3 * lanes, *w);
      }
    }
    const v4d sums[] = {s0, s1, s2, s3};
    for (std::size_t b = 0; b < block; ++b)
      out[j + b] = to_byte(t.factor * sums[b / lanes][b % lanes] + t.bias);
  }
  for (; j < last; ++j) {
    double s = 0.0;
    const double* w = t.weight.data();
    for (unsigned k = 0; k < t.width; ++k)
      for (unsigned r = 0; r < t.height; ++r, ++w)
        s += *w * double(rows[r][std::ptrdiff_t(j) + t.offset[k]]);
    out[j] = to_byte(t.factor * s + t.bias);
  }
}

// One output pixel whose taps wrap round the left or right edge; `columns`
// holds the source column of each kernel column.
void edge_pixel(const Taps& t, const unsigned char* const* rows, const std::size_t* columns,
                unsigned d, unsigned char* out) {
  for (unsigned c = 0; c < d; ++c) {
    double s = 0.0;
    const double* w = t.weight.data();
    for (unsigned k = 0; k < t.width; ++k)
      for (unsigned r = 0; r < t.height; ++r, ++w) s += *w * double(rows[r][columns[k] * d + c]);
    out[c] = to_byte(t.factor * s + t.bias);
  }
}

// The kernel over the w x h x d pixels `src` into `dst`. The work is split
// by output rows, not by columns: every output byte is computed alone from
// the unchanging source, so the bytes are the same either way and at every
// thread count.
void convolve(const filter_kernel& kernel, const unsigned char* src, unsigned w, unsigned h,
              unsigned d, unsigned char* dst) {
  const Taps t = taps_of(kernel, d);
  const std::size_t row_bytes = std::size_t(w) * d;
  // Columns [inner_first, inner_last) have every tap inside the row.
  const unsigned right = t.width - 1 - t.left;
  const bool has_inner = w >= t.width;
  const std::size_t inner_first = has_inner ? t.left : w;
  const std::size_t inner_last = has_inner ? w - right : w;
  std::vector<std::size_t> edge_x;
  for (std::size_t x = 0; x < w; ++x)
    if (x < inner_first || x >= inner_last) edge_x.push_back(x);
  std::vector<std::size_t> edge_columns;
  for (std::size_t x : edge_x)
    for (unsigned k = 0; k < t.width; ++k)
      edge_columns.push_back(wrapped(std::int64_t(x) + k - t.left, w));

  imagecore::parallel_for(h, [&](std::size_t y) {
    const unsigned char* rows[max_taps];
    for (unsigned r = 0; r < t.height; ++r)
      rows[r] = src + wrapped(std::int64_t(y) + r - t.up, h) * row_bytes;
    unsigned char* out = dst + y * row_bytes;
    inner_bytes(t, rows, inner_first * d, inner_last * d, out);
    for (std::size_t e = 0; e < edge_x.size(); ++e)
      edge_pixel(t, rows, &edge_columns[e * t.width], d, out + edge_x[e] * d);
  });
}

}  // namespace

Fl_RGB_Image* apply_kernel(const Fl_RGB_Image* image, const filter_kernel* kernel) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3 || !usable(kernel)) return nullptr;
  imagecore::PixelArray array = imagecore::new_pixels(shape->bytes);
  convolve(*kernel, imagecore::pixels(image), shape->w, shape->h, shape->d, array.get());
  return imagecore::wrap_array(std::move(array), shape->w, shape->h, shape->d);
}

int apply_kernel_inplace(Fl_RGB_Image* image, const filter_kernel* kernel) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3 || !usable(kernel)) return 0;
  // Every output reads its neighbours as they were before the call.
  unsigned char* own = imagecore::pixels(image);
  imagecore::PixelArray before = imagecore::new_pixels(shape->bytes);
  std::memcpy(before.get(), own, shape->bytes);
  convolve(*kernel, before.get(), shape->w, shape->h, shape->d, own);
  return 1;
}

}  // namespace rgbtools
