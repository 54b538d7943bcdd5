// The compositing step. A pixel's result depends only on its own target and
// overlay bytes, so rows run in parallel and the pixels of a row are worked
// side by side in vector registers; every lane does the same single-precision
// sequence a plain loop does, so the bytes never depend on either.

#include "rgbtools/composite.h"

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "imagecore/simd.h"

namespace rgbtools {

namespace {

// 1/255 rounded to single precision; times the opacity it turns an alpha byte
// into a pixel's weight.
constexpr float byte_unit = 1.0f / 255.0f;
constexpr float byte_max = 255.0f;
constexpr unsigned char opaque = 255;

// Limits a mixed value to 0..255 and truncates it. With opacities in 0..1
// only one bound can bite in each mode; both keep the conversion defined for
// opacities outside that range, and a NaN (an infinite opacity) becomes 0.
inline unsigned char to_byte(float value) {
  value = value > 0.0f ? value : 0.0f;
  value = value < byte_max ? value : byte_max;
  return static_cast<unsigned char>(static_cast<int>(value));
}

// The clipped rectangle, from its first pixel in the target and the overlay.
struct Job {
  unsigned char* target;
  const unsigned char* overlay;
  std::size_t target_row, overlay_row;  // bytes from one row to the next
  std::size_t width;                    // pixels per row
  int D, S;                             // target and overlay depth
  float o;                              // byte_unit * opacity
  CompositeMode mode;
  bool mark;
};

template <int D, int S, CompositeMode M, bool mark>
[[gnu::always_inline]] inline void composite_row(unsigned char* t, const unsigned char* s,
                                                 std::size_t n, float o) {
  const float flat = o * byte_max;  // the weight of every pixel of an RGB overlay
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char* tp = t + i * D;
    const unsigned char* sp = s + i * S;
    const float v = S == 4 ? sp[3] * o : flat;
    const bool drawn = v > 0.0f;  // a NaN weight leaves the pixel alone too
    for (int c = 0; c < 3; ++c) {
      const float d = tp[c], src = sp[c];
      // Worked out for every pixel and then kept or not: a choice between two
      // bytes, where a conditional conversion would stop vectorisation.
      const unsigned char mixed =
          to_byte(M == CompositeMode::over ? d * (1.0f - v) + src * v : d * (1.0f - v) - src * v);
      tp[c] = drawn ? mixed : tp[c];
    }
    if (mark) tp[3] = drawn ? opaque : tp[3];
  }
}

template <int D, int S, CompositeMode M, bool mark>
[[gnu::always_inline]] inline void rows(const Job& job, std::size_t first, std::size_t last) {
  for (std::size_t r = first; r < last; ++r)
    composite_row<D, S, M, mark>(job.target + r * job.target_row, job.overlay + r * job.overlay_row,
                                 job.width, job.o);
}

template <int D, int S, CompositeMode M>
[[gnu::always_inline]] inline void rows_marked_or_not(const Job& job, std::size_t first,
                                                      std::size_t last) {
  if constexpr (D == 4) {
    if (job.mark) return rows<D, S, M, true>(job, first, last);
  }
  rows<D, S, M, false>(job, first, last);
}

template <int D, int S>
[[gnu::always_inline]] inline void rows_in_mode(const Job& job, std::size_t first,
                                                std::size_t last) {
  if (job.mode == CompositeMode::over)
    rows_marked_or_not<D, S, CompositeMode::over>(job, first, last);
  else
    rows_marked_or_not<D, S, CompositeMode::subtract>(job, first, last);
}

[[gnu::always_inline]] inline void composite_rows(const Job& job, std::size_t first,
                                                  std::size_t last) {
  if (job.D == 3) {
    if (job.S == 3)
      rows_in_mode<3, 3>(job, first, last);
    else
      rows_in_mode<3, 4>(job, first, last);
  } else {
    if (job.S == 3)
      rows_in_mode<4, 3>(job, first, last);
    else
      rows_in_mode<4, 4>(job, first, last);
  }
}

void composite_plain(const Job& job, std::size_t first, std::size_t last) {
  composite_rows(job, first, last);
}

QUILLMERE_AVX2 void composite_avx2(const Job& job, std::size_t first, std::size_t last) {
  composite_rows(job, first, last);
}

bool overlap(const void* a, std::size_t a_bytes, const void* b, std::size_t b_bytes) {
  const auto a0 = reinterpret_cast<std::uintptr_t>(a), b0 = reinterpret_cast<std::uintptr_t>(b);
  return a0 < b0 + b_bytes && b0 < a0 + a_bytes;
}

}  // namespace

void composite(unsigned char* target, int W, int H, int D, const Fl_RGB_Image* overlay, int x,
               int y, float opacity, CompositeMode mode, bool mark_drawn) {
  const auto shape = imagecore::shape_of(overlay);
  if (!target || !shape || (shape->d != 3 && shape->d != 4) || (D != 3 && D != 4)) return;
  // In 64 bits, so that placements near INT_MIN or INT_MAX clip exactly.
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t(x) + shape->w, W);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(y) + shape->h, H);
  if (right <= left || bottom <= top) return;

  // Every offset below is of a pixel inside both rectangles: below W * H * D
  // and the overlay's byte count, each less than 2^64 for sides below 2^31.
  Job job;
  job.target_row = std::size_t(W) * std::size_t(D);
  job.overlay_row = std::size_t(shape->w) * shape->d;
  job.target = target + (std::size_t(top) * std::size_t(W) + std::size_t(left)) * D;
  job.overlay = imagecore::pixels(overlay) +
                (std::size_t(top - y) * shape->w + std::size_t(left - x)) * shape->d;
  job.width = std::size_t(right - left);
  job.D = D;
  job.S = static_cast<int>(shape->d);
  job.o = byte_unit * opacity;
  job.mode = mode;
  job.mark = mark_drawn && D == 4;

  const std::size_t rows = std::size_t(bottom - top);
  const std::size_t target_span = (rows - 1) * job.target_row + job.width * D;
  const std::size_t overlay_span = (rows - 1) * job.overlay_row + job.width * job.S;
  // An overlay drawn onto its own pixels reads what the rows and pixels
  // before it wrote: one pass in order on this thread keeps that order.
  const auto rows_of = imagecore::use_avx2() ? composite_avx2 : composite_plain;
  if (overlap(job.target, target_span, job.overlay, overlay_span)) {
    rows_of(job, 0, rows);
    return;
  }
  imagecore::parallel_blocks(
      rows, [&job, rows_of](std::size_t first, std::size_t last) { rows_of(job, first, last); });
}

}  // namespace rgbtools
