// Turning by any angle: bilinear, counter-clockwise about the centre, onto
// the canvas that bounds the turned image. The arithmetic is single
// precision and every expression is evaluated in the order written.

#include <FL/Fl_RGB_Image.H>
#include <emmintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "imagecore/simd.h"
#include "rgbtools/pixel_moves.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double full_turn_degrees = 360.0;
constexpr double half_turn_degrees = 180.0;
constexpr unsigned min_depth = 3;

float min4(float a, float b, float c, float d) {
  return std::fmin(std::fmin(a, b), std::fmin(c, d));
}

float max4(float a, float b, float c, float d) {
  return std::fmax(std::fmax(a, b), std::fmax(c, d));
}

// Everything every result row needs, fixed before the loop.
struct Turning {
  const unsigned char* src;
  int w, h;
  unsigned d;
  float c, s, cx, cy;
  float x0, y0;  // the canvas's top-left corner in source coordinates about the centre
  std::size_t width, height;
};

// Two side-by-side pixels of D bytes at p, widened to four floats each,
// channel k in lane k (lane 3 of an RGB pixel is spare). Eight bytes are read
// in one load: for the upper pair (`after` true) from p on, which a row below
// follows; for the lower pair ending them at the pair's end, which a row
// above precedes, so that neither read leaves the source.
template <unsigned D, bool after>
[[gnu::always_inline]] inline void pixel_pair(const unsigned char* p, __m128& left, __m128& right) {
  constexpr unsigned slack = 8 - 2 * D;
  const __m128i zero = _mm_setzero_si128();
  __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(after ? p : p - slack));
  if (!after) v = _mm_srli_si128(v, slack);
  const auto widen = [&zero](__m128i b) {
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, zero), zero));
  };
  left = widen(v);
  right = widen(_mm_srli_si128(v, D));
}

// One result pixel from the four source pixels about it: every channel in
// its own lane, each lane the same single-precision expression, in the same
// order, as the scalar form for other depths. The values lie in
// [0.5, 256), so the saturating packs keep each truncated value as it is.
template <unsigned D>
[[gnu::always_inline]] inline void blend_corners(const unsigned char* p00, const unsigned char* p01,
                                                 float fx, float fy, unsigned char* out) {
  __m128 a00, a10, a01, a11;
  pixel_pair<D, true>(p00, a00, a10);
  pixel_pair<D, false>(p01, a01, a11);
  const __m128 gx = _mm_set1_ps(fx), hx = _mm_set1_ps(1.0f - fx);
  const __m128 gy = _mm_set1_ps(fy), hy = _mm_set1_ps(1.0f - fy);
  const __m128 value =
      (a01 * hx + a11 * gx) * gy + ((a10 * gx + a00 * hx) * hy + _mm_set1_ps(0.5f));
  const __m128i words = _mm_cvttps_epi32(value);
  const __m128i packed = _mm_packs_epi32(words, words);
  const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
  std::memcpy(out, &bytes, D);
}

// The columns 0 .. n-1 where `inside` holds, as [first, last). `inside`
// must be monotone along the row (false then true, or true then false), so
// those columns are one run, found by halving.
template <class Inside>
std::pair<std::size_t, std::size_t> run_where(std::size_t n, const Inside& inside) {
  if (n == 0) return {0, 0};
  const bool at_start = inside(0), at_end = inside(n - 1);
  if (at_start == at_end)
    return at_start ? std::make_pair(std::size_t(0), n) : std::make_pair(n, n);
  // The first column where inside(j) differs from inside(0) lies in (lo, hi].
  std::size_t lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (inside(mid) == at_start ? lo : hi) = mid;
  }
  return at_start ? std::make_pair(std::size_t(0), hi) : std::make_pair(hi, n);
}

// Result row i: each pixel is interpolated where the inverse turn puts it,
// or 0 in every channel where that lies outside the source (its last row
// and column included). Along a row X and Y each move one way only, the
// rounding of every step keeping that order, so each of the four bounds
// holds on one run of columns and the pixels inside them are one run too.
template <unsigned D>
[[gnu::always_inline]] inline void turned_row(const Turning& t, std::size_t i, unsigned char* out) {
  const std::size_t w = std::size_t(t.w), d = D ? D : t.d;
  const float v = float(i) - (t.cy - t.y0);
  const float tx = t.cx - t.x0;
  const float across = v * t.s + t.cx;
  const float down = v * t.c + t.cy;
  const float last_x = float(t.w - 1), last_y = float(t.h - 1);
  const auto source_x = [&](std::size_t j) { return (float(j) - tx) * t.c + across; };
  const auto source_y = [&](std::size_t j) { return down - (float(j) - tx) * t.s; };
  std::size_t first = 0, last = t.width;
  const auto narrow = [&](std::pair<std::size_t, std::size_t> run) {
    first = std::max(first, run.first);
    last = std::min(last, run.second);
  };
  narrow(run_where(t.width, [&](std::size_t j) { return source_x(j) >= 0.0f; }));
  narrow(run_where(t.width, [&](std::size_t j) { return source_x(j) < last_x; }));
  narrow(run_where(t.width, [&](std::size_t j) { return source_y(j) >= 0.0f; }));
  narrow(run_where(t.width, [&](std::size_t j) { return source_y(j) < last_y; }));
  if (first >= last) {
    std::memset(out, 0, t.width * d);
    return;
  }
  std::memset(out, 0, first * d);
  std::memset(out + last * d, 0, (t.width - last) * d);
  for (std::size_t j = first; j < last; ++j) {
    const float u = float(j) - tx;
    const float X = u * t.c + across;
    const float Y = down - u * t.s;
    const int ix = static_cast<int>(X), iy = static_cast<int>(Y);
    const float fx = X - float(ix), fy = Y - float(iy);
    const unsigned char* p00 = t.src + (std::size_t(iy) * w + std::size_t(ix)) * d;
    const unsigned char* p01 = p00 + w * d;
    unsigned char* o = out + j * d;
    if constexpr (D != 0) {
      blend_corners<D>(p00, p01, fx, fy, o);
    } else {
      const unsigned char* p10 = p00 + d;
      const unsigned char* p11 = p01 + d;
      for (std::size_t k = 0; k < d; ++k) {
        const float value =
            (float(p01[k]) * (1.0f - fx) + float(p11[k]) * fx) * fy +
            ((float(p10[k]) * fx + float(p00[k]) * (1.0f - fx)) * (1.0f - fy) + 0.5f);
        o[k] = static_cast<unsigned char>(static_cast<int>(value));
      }
    }
  }
}

// Rows first .. last-1 of the canvas, written once and built plain and for
// AVX2.
template <unsigned D>
void turned_rows_plain(const Turning& t, unsigned char* dst, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) turned_row<D>(t, i, dst + i * t.width * t.d);
}

template <unsigned D>
QUILLMERE_AVX2 void turned_rows_avx2(const Turning& t, unsigned char* dst, std::size_t first,
                                     std::size_t last) {
  for (std::size_t i = first; i < last; ++i) turned_row<D>(t, i, dst + i * t.width * t.d);
}

}  // namespace

// A source of width or height 0 is turned too: nothing of it lies inside
// the test, so its small canvas is all 0. A canvas that cannot be made (an
// angle that is not finite, a side past INT_MAX, more than 2^32 - 1 bytes)
// gives null, before anything is allocated.
Fl_RGB_Image* rotate_free(const Fl_RGB_Image* image, float angle) {
  const auto shape = imagecore::shape_of_any_size(image);
  if (!shape || shape->d < min_depth || !std::isfinite(angle)) return nullptr;
  const int w = int(shape->w), h = int(shape->h);
  const unsigned d = shape->d;

  const float turn =
      static_cast<float>((full_turn_degrees - double(angle)) * pi / half_turn_degrees);
  const float c = std::cos(turn), s = std::sin(turn);
  const float cx = float(w) * 0.5f, cy = float(h) * 0.5f, rx = float(w) - cx;
  const float fh = float(h);
  const float X1 = (-cx * c + cx) + s * cy, X2 = s * cy + (rx * c + cx),
              X3 = (-cx * c + cx) + (cy - fh) * s, X4 = (rx * c + cx) + (cy - fh) * s;
  const float Y1 = (-cx) * s + (cy - c * cy), Y2 = rx * s + (cy - c * cy),
              Y3 = (-cx) * s + ((fh - cy) * c + cy), Y4 = ((fh - cy) * c + cy) + rx * s;
  const float x0 = std::floor(min4(X1, X2, X3, X4)), y0 = std::floor(min4(Y1, Y2, Y3, Y4));
  // The corners lie within a few times the source's sides of its centre, so
  // these fit 64 bits; the canvas is checked before it is allocated.
  const std::int64_t width = std::int64_t(std::ceil(max4(X1, X2, X3, X4))) - std::int64_t(x0);
  const std::int64_t height = std::int64_t(std::ceil(max4(Y1, Y2, Y3, Y4))) - std::int64_t(y0);
  if (width > INT_MAX || height > INT_MAX) return nullptr;
  const std::size_t bytes = imagecore::image_bytes(std::uint64_t(width), std::uint64_t(height), d);
  if (bytes == 0 && width > 0 && height > 0) return nullptr;

  imagecore::PixelArray array = imagecore::new_pixels(bytes);
  const Turning t{imagecore::pixels(image), w, h, d, c, s, cx, cy, x0, y0, std::size_t(width),
                  std::size_t(height)};
  unsigned char* dst = array.get();
  // Every result pixel depends only on the source and the fixed numbers
  // above, so the rows may be shared among threads.
  by_depth(d, [&](auto depth) {
    constexpr unsigned D = decltype(depth)::value;
    const auto rows = imagecore::use_avx2() ? turned_rows_avx2<D> : turned_rows_plain<D>;
    imagecore::parallel_blocks(
        t.width == 0 ? 0 : t.height,
        [&](std::size_t first, std::size_t last) { rows(t, dst, first, last); });
  });
  return imagecore::wrap_array(std::move(array), unsigned(width), unsigned(height), d);
}

}  // namespace rgbtools
