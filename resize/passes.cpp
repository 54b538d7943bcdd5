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

// Which accumulated channel feeds each colour output; all three name one
// channel in single-channel mode.
struct ColourLanes {
  int lane[3];
};

ColourLanes colour_lanes(const ResizeEngine& engine) {
  if (!engine.single_channel) return {{0, 1, 2}};
  return {{engine.channel, engine.channel, engine.channel}};
}

inline unsigned char to_byte(double v) {
  const double t = v + 0.5;
  if (!(t >= 1.0)) return 0;  // truncates to 0 or below (or is not a number)
  if (t >= 255.0) return 255;
  return static_cast<unsigned char>(static_cast<int>(t));
}

template <int D>
void horizontal_rows(const ResampleWeights& table, const unsigned char* src, std::size_t rows,
                     std::size_t src_width, unsigned char* dst, std::size_t dst_width,
                     ColourLanes lanes) {
  imagecore::parallel_blocks(rows, [&](std::size_t first_row, std::size_t end_row) {
    // One source row widened to four doubles per pixel (alpha, or 0 for RGB),
    // so that each tap is one vector multiply-add.
    std::unique_ptr<v4d[]> row(new v4d[src_width]);
    for (std::size_t y = first_row; y < end_row; ++y) {
      const unsigned char* s = src + y * src_width * D;
      for (std::size_t x = 0; x < src_width; ++x, s += D) {
        row[x] = v4d{double(s[0]), double(s[1]), double(s[2]), D == 4 ? double(s[3]) : 0.0};
      }
      unsigned char* out = dst + y * dst_width * D;
      for (std::size_t x = 0; x < dst_width; ++x, out += D) {
        const ResampleSpan& span = table.spans[x];
        const v4d* taps = row.get() + span.first;
        const int count = span.last - span.first + 1;
        v4d sum = {0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k < count; ++k) sum += taps[k] * span.weights[k];
        out[0] = to_byte(sum[lanes.lane[0]]);
        out[1] = to_byte(sum[lanes.lane[1]]);
        out[2] = to_byte(sum[lanes.lane[2]]);
        if (D == 4) out[3] = to_byte(sum[3]);
      }
    }
  });
}

template <int D>
void vertical_rows(const ResampleWeights& table, const unsigned char* src, std::size_t width,
                   unsigned char* dst, std::size_t dst_height, ColourLanes lanes) {
  // The sums run along columns, but a whole row is carried at once: a block
  // of accumulators stays in the first-level cache while every tap row is
  // streamed through it. Blocks hold whole pixels of either depth.
  constexpr std::size_t block = 768;
  const std::size_t row_bytes = width * D;
  imagecore::parallel_for(dst_height, [&](std::size_t y) {
    const ResampleSpan& span = table.spans[y];
    const int count = span.last - span.first + 1;
    const unsigned char* top = src + static_cast<std::size_t>(span.first) * row_bytes;
    unsigned char* out = dst + y * row_bytes;
    double sum[block];
    for (std::size_t x0 = 0; x0 < row_bytes; x0 += block) {
      const std::size_t len = std::min(block, row_bytes - x0);
      std::fill(sum, sum + len, 0.0);
      for (int k = 0; k < count; ++k) {
        const unsigned char* s = top + static_cast<std::size_t>(k) * row_bytes + x0;
        const double w = span.weights[k];
        for (std::size_t j = 0; j < len; ++j) sum[j] += double(s[j]) * w;
      }
      for (std::size_t p = 0; p < len; p += D) {
        unsigned char* o = out + x0 + p;
        for (int c = 0; c < 3; ++c) {
          const int lane = lanes.lane[c];
          o[c] = lane < D ? to_byte(sum[p + lane]) : 0;  // a channel the image lacks reads as 0
        }
        if (D == 4) o[3] = to_byte(sum[p + 3]);
      }
    }
  });
}

}  // namespace

void ResizeEngine::horizontal_pass(const unsigned char* src, unsigned rows, unsigned src_width,
                                   int depth, unsigned char* dst, unsigned dst_width) const {
  if (depth != 3 && depth != 4) return;
  const ResampleWeights table(*resample_filter, dst_width, src_width);
  if (depth == 3)
    horizontal_rows<3>(table, src, rows, src_width, dst, dst_width, colour_lanes(*this));
  else
    horizontal_rows<4>(table, src, rows, src_width, dst, dst_width, colour_lanes(*this));
}

void ResizeEngine::vertical_pass(const unsigned char* src, unsigned width, unsigned src_height,
                                 int depth, unsigned char* dst, unsigned dst_height) const {
  if (depth != 3 && depth != 4) return;
  const ResampleWeights table(*resample_filter, dst_height, src_height);
  if (depth == 3)
    vertical_rows<3>(table, src, width, dst, dst_height, colour_lanes(*this));
  else
    vertical_rows<4>(table, src, width, dst, dst_height, colour_lanes(*this));
}
