// The two resampling passes. Each output sample is the sum, in increasing tap
// order and in double precision, of source bytes times the span's weights;
// vectorising only ever runs across channels or across pixels, never across
// taps, so every sum is evaluated exactly as written.

#include <algorithm>
#include <cstddef>
#include <memory>

#include "imagecore/parallel.h"
#include "resize/resize_engine.h"

namespace {

typedef double v4d __attribute__((vector_size(32)));

// How the colour outputs are fed: each from its own channel, or all three
// from one channel (single-channel mode).
struct ColourSource {
  bool single;
  int channel;
};

inline unsigned char to_byte(double v) {
  // Clamping before the conversion gives the same byte as truncating and then
  // clamping, and maps anything that is not a number to 0.
  const double t = std::max(0.0, std::min(v + 0.5, 255.0));
  return static_cast<unsigned char>(static_cast<int>(t));
}

template <int D>
inline void store_pixel(unsigned char* out, v4d sum, ColourSource colour) {
  if (colour.single) {
    out[0] = out[1] = out[2] = to_byte(sum[colour.channel]);
  } else {
    out[0] = to_byte(sum[0]);
    out[1] = to_byte(sum[1]);
    out[2] = to_byte(sum[2]);
  }
  if (D == 4) out[3] = to_byte(sum[3]);
}

// Rows are resampled in groups that share every span: the group's sums are
// independent, so they overlap in the pipeline instead of each waiting on
// its own previous tap.
constexpr std::size_t row_group = 4;

// Resamples the rows y0 .. y0 + group - 1 (group at most row_group) into dst.
template <int D>
[[gnu::always_inline]] inline void horizontal_group(const ResampleWeights& table,
                                                    const unsigned char* src, std::size_t y0,
                                                    std::size_t group, std::size_t src_width,
                                                    unsigned char* dst, std::size_t dst_width,
                                                    v4d* widened, ColourSource colour) {
  for (std::size_t r = 0; r < row_group; ++r) {
    // A short last group repeats its last row rather than read past it.
    const unsigned char* s = src + (y0 + std::min(r, group - 1)) * src_width * D;
    v4d* row = widened + r * src_width;
    for (std::size_t x = 0; x < src_width; ++x, s += D)
      row[x] = v4d{double(s[0]), double(s[1]), double(s[2]), D == 4 ? double(s[3]) : 0.0};
  }
  const v4d* row0 = widened;
  const v4d* row1 = row0 + src_width;
  const v4d* row2 = row1 + src_width;
  const v4d* row3 = row2 + src_width;
  for (std::size_t x = 0; x < dst_width; ++x) {
    const ResampleSpan& span = table.spans[x];
    const int count = span.last - span.first + 1;
    const std::size_t f = static_cast<std::size_t>(span.first);
    v4d s0 = {0.0, 0.0, 0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
    for (int k = 0; k < count; ++k) {
      const double w = span.weights[k];
      s0 += row0[f + k] * w;
      s1 += row1[f + k] * w;
      s2 += row2[f + k] * w;
      s3 += row3[f + k] * w;
    }
    const v4d sums[row_group] = {s0, s1, s2, s3};
    for (std::size_t r = 0; r < group; ++r)
      store_pixel<D>(dst + ((y0 + r) * dst_width + x) * D, sums[r], colour);
  }
}

// The kernels are built twice, for AVX2 and for plain x86-64, and the better
// one is picked when the program loads. Neither may fuse a multiply and an add.
// The sanitizer build leaves the clones out, so the tests also run the plain
// kernels on machines that have AVX2.
#if QUILLMERE_SIMD_CLONES
#define RESAMPLE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RESAMPLE_CLONES
#endif

RESAMPLE_CLONES void horizontal_group3(const ResampleWeights& table, const unsigned char* src,
                                       std::size_t y0, std::size_t group, std::size_t src_width,
                                       unsigned char* dst, std::size_t dst_width, v4d* widened,
                                       ColourSource colour) {
  horizontal_group<3>(table, src, y0, group, src_width, dst, dst_width, widened, colour);
}

RESAMPLE_CLONES void horizontal_group4(const ResampleWeights& table, const unsigned char* src,
                                       std::size_t y0, std::size_t group, std::size_t src_width,
                                       unsigned char* dst, std::size_t dst_width, v4d* widened,
                                       ColourSource colour) {
  horizontal_group<4>(table, src, y0, group, src_width, dst, dst_width, widened, colour);
}

template <int D>
void horizontal_rows(const ResampleWeights& table, const unsigned char* src, std::size_t rows,
                     std::size_t src_width, unsigned char* dst, std::size_t dst_width,
                     ColourSource colour) {
  imagecore::parallel_blocks(rows, [&](std::size_t first_row, std::size_t end_row) {
    // Source rows widened to four doubles per pixel (alpha, or 0 for RGB), so
    // that each tap is one vector multiply-add.
    std::unique_ptr<v4d[]> widened(new v4d[src_width * row_group]);
    for (std::size_t y0 = first_row; y0 < end_row; y0 += row_group) {
      const std::size_t group = std::min(row_group, end_row - y0);
      if (D == 3)
        horizontal_group3(table, src, y0, group, src_width, dst, dst_width, widened.get(), colour);
      else
        horizontal_group4(table, src, y0, group, src_width, dst, dst_width, widened.get(), colour);
    }
  });
}

// Output row y of the vertical pass. The sums run along columns, but a whole
// row is carried at once: a block of accumulators stays in the first-level
// cache while every tap row is streamed through it. Blocks hold whole pixels
// of either depth.
template <int D>
[[gnu::always_inline]] inline void vertical_row(const ResampleSpan& span, const unsigned char* src,
                                                std::size_t row_bytes, unsigned char* out,
                                                ColourSource colour) {
  constexpr std::size_t block = 768;
  const int count = span.last - span.first + 1;
  const unsigned char* top = src + static_cast<std::size_t>(span.first) * row_bytes;
  double sum[block];
  for (std::size_t x0 = 0; x0 < row_bytes; x0 += block) {
    const std::size_t len = std::min(block, row_bytes - x0);
    std::fill(sum, sum + len, 0.0);
    for (int k = 0; k < count; ++k) {
      const unsigned char* s = top + static_cast<std::size_t>(k) * row_bytes + x0;
      const double w = span.weights[k];
      for (std::size_t j = 0; j < len; ++j) sum[j] += double(s[j]) * w;
    }
    if (!colour.single) {
      for (std::size_t j = 0; j < len; ++j) out[x0 + j] = to_byte(sum[j]);
      continue;
    }
    const int lane = colour.channel;
    for (std::size_t p = 0; p < len; p += D) {
      unsigned char* o = out + x0 + p;
      o[0] = o[1] = o[2] = lane < D ? to_byte(sum[p + lane]) : 0;  // a missing channel reads as 0
      if (D == 4) o[3] = to_byte(sum[p + 3]);
    }
  }
}

RESAMPLE_CLONES void vertical_row3(const ResampleSpan& span, const unsigned char* src,
                                   std::size_t row_bytes, unsigned char* out, ColourSource colour) {
  vertical_row<3>(span, src, row_bytes, out, colour);
}

RESAMPLE_CLONES void vertical_row4(const ResampleSpan& span, const unsigned char* src,
                                   std::size_t row_bytes, unsigned char* out, ColourSource colour) {
  vertical_row<4>(span, src, row_bytes, out, colour);
}

template <int D>
void vertical_rows(const ResampleWeights& table, const unsigned char* src, std::size_t width,
                   unsigned char* dst, std::size_t dst_height, ColourSource colour) {
  const std::size_t row_bytes = width * D;
  imagecore::parallel_for(dst_height, [&](std::size_t y) {
    if (D == 3)
      vertical_row3(table.spans[y], src, row_bytes, dst + y * row_bytes, colour);
    else
      vertical_row4(table.spans[y], src, row_bytes, dst + y * row_bytes, colour);
  });
}

}  // namespace

void ResizeEngine::horizontal_pass(const unsigned char* src, unsigned rows, unsigned src_width,
                                   int depth, unsigned char* dst, unsigned dst_width) const {
  if (depth != 3 && depth != 4) return;
  const ResampleWeights table(*resample_filter, dst_width, src_width);
  if (depth == 3)
    horizontal_rows<3>(table, src, rows, src_width, dst, dst_width, {single_channel, channel});
  else
    horizontal_rows<4>(table, src, rows, src_width, dst, dst_width, {single_channel, channel});
}

void ResizeEngine::vertical_pass(const unsigned char* src, unsigned width, unsigned src_height,
                                 int depth, unsigned char* dst, unsigned dst_height) const {
  if (depth != 3 && depth != 4) return;
  const ResampleWeights table(*resample_filter, dst_height, src_height);
  if (depth == 3)
    vertical_rows<3>(table, src, width, dst, dst_height, {single_channel, channel});
  else
    vertical_rows<4>(table, src, width, dst, dst_height, {single_channel, channel});
}
