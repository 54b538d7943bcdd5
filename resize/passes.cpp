// The two resampling passes. Each output sample is the sum, in increasing tap
// order and in double precision, of source bytes times the span's weights;
// vectorising only ever runs across channels or across pixels, never across
// taps, so every sum is evaluated exactly as written.

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/parallel.h"
#include "resize/resize_engine.h"

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef int v4i __attribute__((vector_size(16)));

// How the colour outputs are fed: each from its own channel, or all three
// from one channel (single-channel mode).
struct ChannelMode {
  bool single;
  int channel;
};

// Destination columns first .. end-1, whose spans all lie within the source
// pixels src_first .. src_end-1.
struct ColumnChunk {
  std::size_t first, end;
  std::size_t src_first, src_end;
};

// The most source pixels a chunk of columns may read: the widened stretch of
// a group of rows then takes 512 KiB, however wide the source row is.
constexpr std::size_t chunk_stretch = 4096;

// One horizontal pass: every row of the source resampled from src_width to
// dst_width pixels of `depth` bytes (3 or 4).
struct HorizontalJob {
  const ResampleWeights& spans;  // one span per destination column
  const unsigned char* src;
  std::size_t src_width;
  std::size_t rows;
  unsigned char* dst;
  std::size_t dst_width;
  int depth;
  ChannelMode mode;
  bool direct;                      // each tap widens its own pixel, rather than whole rows first
  std::vector<ColumnChunk> chunks;  // when not direct: the columns in chunks
  std::size_t widest_stretch;       // the most source pixels a chunk reads
};

// Whether the spans, laid end to end, read few enough source pixels that
// widening each tap's pixel is cheaper than widening the rows once.
bool reads_directly(const ResampleWeights& spans, std::size_t src_width) {
  std::size_t taps = 0;
  for (std::size_t x = 0; x < spans.length; ++x)
    taps += std::size_t(spans.spans[x].last - spans.spans[x].first + 1);
  return taps <= 2 * src_width;
}

// The columns cut into consecutive chunks of at most chunk_stretch source
// pixels each; a span wider than that gets a chunk of its own.
std::vector<ColumnChunk> column_chunks(const ResampleWeights& spans) {
  std::vector<ColumnChunk> chunks;
  for (std::size_t x = 0; x < spans.length;) {
    ColumnChunk chunk{x, x, std::size_t(spans.spans[x].first),
                      std::size_t(spans.spans[x].last) + 1};
    for (++x; x < spans.length; ++x) {
      const std::size_t lo = std::min(chunk.src_first, std::size_t(spans.spans[x].first));
      const std::size_t hi = std::max(chunk.src_end, std::size_t(spans.spans[x].last) + 1);
      if (hi - lo > chunk_stretch) break;
      chunk.src_first = lo;
      chunk.src_end = hi;
    }
    chunk.end = x;
    chunks.push_back(chunk);
  }
  return chunks;
}

std::size_t widest_stretch(const std::vector<ColumnChunk>& chunks) {
  std::size_t widest = 0;
  for (const ColumnChunk& chunk : chunks)
    widest = std::max(widest, chunk.src_end - chunk.src_first);
  return widest;
}

// One vertical pass: the source's rows resampled to the table's length;
// both buffers have rows of `width` pixels of `depth` bytes (3 or 4).
struct VerticalJob {
  const ResampleWeights& spans;  // one span per destination row
  const unsigned char* src;
  std::size_t width;
  unsigned char* dst;
  int depth;
  ChannelMode mode;
};

namespace plain {
#define PASS_KERNELS_AVX2 0
#include "resize/pass_kernels.inc"
#undef PASS_KERNELS_AVX2
}  // namespace plain

// The AVX2 build of the same bodies, picked when the processor has AVX2. It
// may not fuse a multiply and an add, and FMA is not enabled. The sanitizer
// build leaves it out, so the tests also run the plain bodies on machines
// that have AVX2.
#if QUILLMERE_SIMD_CLONES
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define PASS_KERNELS_AVX2 1
#include "resize/pass_kernels.inc"
#undef PASS_KERNELS_AVX2
}  // namespace avx2
#pragma GCC pop_options

bool has_avx2() {
  static const bool present = __builtin_cpu_supports("avx2");
  return present;
}

void horizontal_rows(const HorizontalJob& job, std::size_t first, std::size_t end) {
  if (has_avx2())
    avx2::horizontal_rows(job, first, end);
  else
    plain::horizontal_rows(job, first, end);
}

void vertical_rows(const VerticalJob& job, std::size_t first, std::size_t end) {
  if (has_avx2())
    avx2::vertical_rows(job, first, end);
  else
    plain::vertical_rows(job, first, end);
}
#else
using plain::horizontal_rows;
using plain::vertical_rows;
#endif

}  // namespace

void ResizeEngine::horizontal_pass(const unsigned char* src, unsigned rows, unsigned src_width,
                                   int depth, unsigned char* dst, unsigned dst_width) const {
  const ResampleWeights table(*resample_filter, dst_width, src_width);
  if (depth != 3 && depth != 4) return;
  HorizontalJob job{table,
                    src,
                    src_width,
                    rows,
                    dst,
                    dst_width,
                    depth,
                    {single_channel, channel},
                    reads_directly(table, src_width),
                    {},
                    0};
  if (!job.direct) {
    job.chunks = column_chunks(table);
    job.widest_stretch = widest_stretch(job.chunks);
    // Spans too wide to widen a chunk's worth at a time are read directly:
    // the sums are the same, and no thread needs scratch that grows with them.
    job.direct = job.widest_stretch > chunk_stretch;
  }
  imagecore::parallel_blocks(
      rows, [&](std::size_t first, std::size_t end) { horizontal_rows(job, first, end); });
}

void ResizeEngine::vertical_pass(const unsigned char* src, unsigned width, unsigned src_height,
                                 int depth, unsigned char* dst, unsigned dst_height) const {
  const ResampleWeights table(*resample_filter, dst_height, src_height);
  if (depth != 3 && depth != 4) return;
  const VerticalJob job{table, src, width, dst, depth, {single_channel, channel}};
  imagecore::parallel_blocks(
      dst_height, [&](std::size_t first, std::size_t end) { vertical_rows(job, first, end); });
}
