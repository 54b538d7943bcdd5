// The two resampling passes. Each output sample is the sum, in increasing tap
// order and in double precision, of source bytes times the span's weights;
// vectorising only ever runs across channels, pixels or rows, never across
// taps, so every sum is evaluated exactly as written.

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/parallel.h"
#include "imagecore/simd.h"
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

// A span without the zero weights at its ends (at least one tap stays).
// Adding the product of a byte and a zero weight changes a sum at most in
// the sign of a zero, which makes the same byte, so these taps give every
// output the bytes the whole span gives.
struct Taps {
  const double* weights;
  std::size_t first;
  int count;
};

std::vector<Taps> nonzero_taps(const ResampleWeights& spans) {
  std::vector<Taps> taps(spans.length);
  for (std::size_t i = 0; i < spans.length; ++i) {
    const ResampleSpan& span = spans.spans[i];
    int lo = 0, hi = span.last - span.first;
    while (lo < hi && span.weights[lo] == 0.0) ++lo;
    while (hi > lo && span.weights[hi] == 0.0) --hi;
    taps[i] = {span.weights + lo, std::size_t(span.first + lo), hi - lo + 1};
  }
  return taps;
}

// Whether every sum of bytes the table makes lies so far inside the int
// range that truncating it needs no clamp first: the saturating packs that
// make the whole numbers bytes then clamp them to 0 .. 255 as to_byte does.
bool sums_in_int_range(const std::vector<Taps>& taps) {
  constexpr double bound = double(1 << 23);  // 255 times this is far below 2^31
  for (const Taps& t : taps) {
    double magnitude = 0.0;
    for (int k = 0; k < t.count; ++k) magnitude += std::fabs(t.weights[k]);
    if (!(magnitude < bound)) return false;
  }
  return true;
}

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
  std::vector<Taps> taps;           // when summed across rows: one per column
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
  std::vector<Taps> taps;  // when short: one per destination row
};

[[gnu::always_inline]] inline unsigned char to_byte(double v) {
  // Clamping before the conversion gives the same byte as truncating and then
  // clamping, and maps anything that is not a number to 0.
  const double t = std::max(0.0, std::min(v + 0.5, 255.0));
  return static_cast<unsigned char>(static_cast<int>(t));
}

// Writes one destination pixel from the sums of its source channels (lane 3
// is alpha; for depth 3 it holds nothing of use). In single-channel mode all
// three colours come from the selected channel, and a channel the depth does
// not have (3 of an RGB image) reads as 0.
template <int D>
[[gnu::always_inline]] inline void store_pixel(unsigned char* out, const double* lanes,
                                               ChannelMode mode) {
  if (!mode.single) {
    out[0] = to_byte(lanes[0]);
    out[1] = to_byte(lanes[1]);
    out[2] = to_byte(lanes[2]);
  } else {
    out[0] = out[1] = out[2] = mode.channel < D ? to_byte(lanes[mode.channel]) : 0;
  }
  if constexpr (D == 4) out[3] = to_byte(lanes[3]);
}

template <int D>
[[gnu::always_inline]] inline void store_pixel(unsigned char* out, const v4d& sum,
                                               ChannelMode mode) {
  const double lanes[4] = {sum[0], sum[1], sum[2], sum[3]};
  store_pixel<D>(out, lanes, mode);
}

// Rows are resampled in groups that share every span: the group's sums are
// independent, so they overlap in the pipeline instead of each waiting on
// its own previous tap. A short last group repeats its last row rather than
// read past it.
constexpr std::size_t row_group = 4;

// The rows a thread takes at a time: whole groups, and enough of them that
// a piece's setup (its scratch, the source rows it widens first) is small
// beside its work, while a picture still makes dozens of pieces to share.
constexpr std::size_t rows_per_piece = 8 * row_group;

// Four sums made bytes as to_byte makes each: the same comparisons with
// the same operands in the same order, so a sum that is not a number still
// gives 0.
[[gnu::always_inline]] inline void four_bytes(const double* sums, unsigned char* out) {
  const v4d zero = {0.0, 0.0, 0.0, 0.0}, half = {0.5, 0.5, 0.5, 0.5};
  const v4d top = {255.0, 255.0, 255.0, 255.0};
  v4d v;
  std::memcpy(&v, sums, sizeof v);
  v += half;
  v = top < v ? top : v;
  v = zero < v ? v : zero;
  const __m128i words = reinterpret_cast<__m128i>(__builtin_convertvector(v, v4i));
  const __m128i packed = _mm_packs_epi32(words, words);
  const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
  std::memcpy(out, &bytes, sizeof bytes);
}

// Output pixels of the rows of a group waiting to become bytes: their sums
// are packed D to a pixel, so that every lane of a conversion holds a
// channel, and `batch` pixels are converted at once.
template <int D>
struct PendingPixels {
  static constexpr std::size_t batch = 4;  // 4 x D sums: whole four-lane conversions
  double sums[row_group][batch * D + 1];   // one spare: each pixel is put as four lanes
  std::size_t held = 0;                    // pixels waiting
  std::size_t first = 0;                   // the column of the first of them
};

// Writes the pixels waiting in the group's first `group` rows.
template <int D>
[[gnu::always_inline]] inline void flush(PendingPixels<D>& pending, const HorizontalJob& job,
                                         std::size_t y0, std::size_t group) {
  for (std::size_t r = 0; r < group; ++r) {
    unsigned char* out = job.dst + ((y0 + r) * job.dst_width + pending.first) * D;
    const double* sums = pending.sums[r];
    if (pending.held == pending.batch) {
      for (std::size_t i = 0; i < pending.batch * D; i += 4) four_bytes(sums + i, out + i);
    } else {
      for (std::size_t i = 0; i < pending.held * D; ++i) out[i] = to_byte(sums[i]);
    }
  }
  pending.first += pending.held;
  pending.held = 0;
}

// Puts one output pixel's sums (one per row of the group, lanes 0 .. D-1 of
// each) in line; in single-channel mode writes it at once.
template <int D>
[[gnu::always_inline]] inline void put_pixel(PendingPixels<D>& pending, const v4d* sums,
                                             const HorizontalJob& job, std::size_t y0,
                                             std::size_t group, std::size_t x) {
  if (job.mode.single) {
    for (std::size_t r = 0; r < group; ++r)
      store_pixel<D>(job.dst + ((y0 + r) * job.dst_width + x) * D, sums[r], job.mode);
    return;
  }
  // Every row of the group's buffer is filled, each straight from its sums;
  // rows past `group` are never written out. The place is read once, as the
  // copies could otherwise be taken to change it.
  const std::size_t at = pending.held * D;
  std::memcpy(pending.sums[0] + at, &sums[0], sizeof(v4d));
  std::memcpy(pending.sums[1] + at, &sums[1], sizeof(v4d));
  std::memcpy(pending.sums[2] + at, &sums[2], sizeof(v4d));
  std::memcpy(pending.sums[3] + at, &sums[3], sizeof(v4d));
  if (++pending.held == pending.batch) flush(pending, job, y0, group);
}

// The bytes of one pixel as four doubles. Four bytes are read whatever the
// depth, so for depth 3 lane 3 holds the next pixel's first byte, unless
// `last` says the pixel may end its buffer; then lane 3 is 0.
template <int D, bool last>
[[gnu::always_inline]] inline void widen(const unsigned char* p, v4d& out) {
  int bytes;
  if (last && D == 3)
    // Put together from single bytes: a three-byte copy into a word would
    // make the word's read wait for the copy to reach memory.
    bytes = p[0] | p[1] << 8 | p[2] << 16;
  else
    std::memcpy(&bytes, p, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
  out = __builtin_convertvector(reinterpret_cast<v4i>(_mm_unpacklo_epi16(words, zero)), v4d);
}

// Straight from the bytes: each tap widens its source pixel. Best when the
// spans, laid end to end, cover each source pixel about once (shrinking).
template <int D, bool last>
[[gnu::always_inline]] inline void direct_group(const HorizontalJob& job, std::size_t y0,
                                                std::size_t group) {
  const std::size_t stride = job.src_width * D;
  const unsigned char* row[row_group];
  for (std::size_t r = 0; r < row_group; ++r)
    row[r] = job.src + (y0 + std::min(r, group - 1)) * stride;
  PendingPixels<D> pending;
  for (std::size_t x = 0; x < job.dst_width; ++x) {
    const ResampleSpan& span = job.spans.spans[x];
    const int count = span.last - span.first + 1;
    const std::size_t f = static_cast<std::size_t>(span.first) * D;
    const unsigned char* p0 = row[0] + f;
    const unsigned char* p1 = row[1] + f;
    const unsigned char* p2 = row[2] + f;
    const unsigned char* p3 = row[3] + f;
    v4d s0 = {}, s1 = {}, s2 = {}, s3 = {};
    for (int k = 0; k < count; ++k) {
      const double w = span.weights[k];
      const std::size_t at = std::size_t(k) * D;
      v4d p;
      widen<D, last>(p0 + at, p);
      s0 += p * w;
      widen<D, last>(p1 + at, p);
      s1 += p * w;
      widen<D, last>(p2 + at, p);
      s2 += p * w;
      widen<D, last>(p3 + at, p);
      s3 += p * w;
    }
    const v4d sums[row_group] = {s0, s1, s2, s3};
    put_pixel(pending, sums, job, y0, group, x);
  }
  flush(pending, job, y0, group);
}

// From rows widened once to four doubles a pixel, so that each tap is one
// vector multiply and add, for overlapping spans where summing across rows
// cannot serve: in single-channel mode, whose outputs are not one channel
// each, and for sums beyond the int range. The columns go chunk by chunk, so
// only the chunk's stretch of source pixels is widened at a time.
template <int D>
[[gnu::always_inline]] inline void widened_group(const HorizontalJob& job, std::size_t y0,
                                                 std::size_t group, const ColumnChunk& chunk,
                                                 v4d* widened) {
  const std::size_t stretch = chunk.src_end - chunk.src_first;
  for (std::size_t r = 0; r < row_group; ++r) {
    const unsigned char* s = job.src + (y0 + std::min(r, group - 1)) * job.src_width * D;
    v4d* out = widened + r * stretch;
    for (std::size_t x = chunk.src_first; x < chunk.src_end; ++x) {
      if (x + 1 < job.src_width)
        widen<D, false>(s + x * D, out[x - chunk.src_first]);
      else
        widen<D, true>(s + x * D, out[x - chunk.src_first]);
    }
  }
  const v4d* row0 = widened;
  const v4d* row1 = row0 + stretch;
  const v4d* row2 = row1 + stretch;
  const v4d* row3 = row2 + stretch;
  PendingPixels<D> pending;
  pending.first = chunk.first;
  for (std::size_t x = chunk.first; x < chunk.end; ++x) {
    const ResampleSpan& span = job.spans.spans[x];
    const int count = span.last - span.first + 1;
    const std::size_t f = static_cast<std::size_t>(span.first) - chunk.src_first;
    v4d s0 = {}, s1 = {}, s2 = {}, s3 = {};
    for (int k = 0; k < count; ++k) {
      const double w = span.weights[k];
      s0 += row0[f + k] * w;
      s1 += row1[f + k] * w;
      s2 += row2[f + k] * w;
      s3 += row3[f + k] * w;
    }
    const v4d sums[row_group] = {s0, s1, s2, s3};
    put_pixel(pending, sums, job, y0, group, x);
  }
  flush(pending, job, y0, group);
}

[[gnu::always_inline]] inline __m128i load_sixteen(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Sixteen bytes as four times four doubles.
[[gnu::always_inline]] inline void widen_sixteen(__m128i bytes, v4d out[4]) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
  const __m128i words[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                            _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
  for (int q = 0; q < 4; ++q)
    out[q] = __builtin_convertvector(reinterpret_cast<v4i>(words[q]), v4d);
}

// Stores the first n <= 16 bytes of `bytes` at out.
[[gnu::always_inline]] inline void store_up_to_sixteen(unsigned char* out, __m128i bytes,
                                                       std::size_t n) {
  if (n == 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  } else {
    unsigned char part[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(part), bytes);
    std::memcpy(out, part, n);
  }
}

// The group's four rows, bytes first .. end-1, widened across the rows: lane
// r of out[j - first] is byte j of row r. Each sum then runs over one output
// byte of all four rows at once, every lane a channel the output uses, and
// each weight is taken once for all of a pixel's channels.
[[gnu::always_inline]] inline void widen_across_rows(const unsigned char* const row[row_group],
                                                     std::size_t first, std::size_t end, v4d* out) {
  std::size_t j = first;
  for (; j + 16 <= end; j += 16) {
    __m128i bytes[row_group];
    for (std::size_t r = 0; r < row_group; ++r) bytes[r] = load_sixteen(row[r] + j);
    const __m128i pairs[4] = {
        _mm_unpacklo_epi8(bytes[0], bytes[1]), _mm_unpacklo_epi8(bytes[2], bytes[3]),
        _mm_unpackhi_epi8(bytes[0], bytes[1]), _mm_unpackhi_epi8(bytes[2], bytes[3])};
    // Each quad holds four consecutive bytes of the four rows, a byte's
    // rows together.
    const __m128i quads[4] = {
        _mm_unpacklo_epi16(pairs[0], pairs[1]), _mm_unpackhi_epi16(pairs[0], pairs[1]),
        _mm_unpacklo_epi16(pairs[2], pairs[3]), _mm_unpackhi_epi16(pairs[2], pairs[3])};
    for (int q = 0; q < 4; ++q) widen_sixteen(quads[q], out + (j - first) + 4 * q);
  }
  for (; j < end; ++j)
    out[j - first] =
        v4d{double(row[0][j]), double(row[1][j]), double(row[2][j]), double(row[3][j])};
}

// Four sums, each in the int range, made whole numbers as to_byte makes
// them before its clamp.
[[gnu::always_inline]] inline v4i truncated(const v4d& sum) {
  const v4d half = {0.5, 0.5, 0.5, 0.5};
  return __builtin_convertvector(sum + half, v4i);
}

// Sixteen whole numbers made bytes, saturated to 0 .. 255.
[[gnu::always_inline]] inline __m128i saturated(__m128i a, __m128i b, __m128i c, __m128i d) {
  return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

// Writes n <= 16 output bytes of the group's first `group` rows, at byte
// `at` of each: byte i of row r is lane r of ints[i].
[[gnu::always_inline]] inline void store_across_rows(const v4i* ints, std::size_t n,
                                                     unsigned char* const out[row_group],
                                                     std::size_t group, std::size_t at) {
  __m128i rows[row_group][4];
  for (int g = 0; g < 4; ++g) {
    const __m128i* q = reinterpret_cast<const __m128i*>(ints + 4 * g);
    const __m128i ab_lo = _mm_unpacklo_epi32(q[0], q[1]), ab_hi = _mm_unpackhi_epi32(q[0], q[1]);
    const __m128i cd_lo = _mm_unpacklo_epi32(q[2], q[3]), cd_hi = _mm_unpackhi_epi32(q[2], q[3]);
    rows[0][g] = _mm_unpacklo_epi64(ab_lo, cd_lo);
    rows[1][g] = _mm_unpackhi_epi64(ab_lo, cd_lo);
    rows[2][g] = _mm_unpacklo_epi64(ab_hi, cd_hi);
    rows[3][g] = _mm_unpackhi_epi64(ab_hi, cd_hi);
  }
  for (std::size_t r = 0; r < group; ++r)
    store_up_to_sixteen(out[r] + at, saturated(rows[r][0], rows[r][1], rows[r][2], rows[r][3]), n);
}

// One output pixel of the group's rows from `taps` taps (0: the span's
// count), each channel's sum over the taps in increasing order. Starting
// each sum at its first product rather than at 0 changes no byte: the two
// differ only in the sign of a zero.
template <int D, int taps>
[[gnu::always_inline]] inline void across_rows_pixel(const v4d* p, const Taps& t, v4i* ints) {
  const int n = taps ? taps : t.count;
  // The channels' sums go tap by tap side by side, so that a long span does
  // not wait on one sum's additions.
  v4d sum[D];
  for (int c = 0; c < D; ++c) sum[c] = p[c] * t.weights[0];
  for (int k = 1; k < n; ++k)
    for (int c = 0; c < D; ++c) sum[c] += p[k * D + c] * t.weights[k];
  for (int c = 0; c < D; ++c) ints[c] = truncated(sum[c]);
}

template <int D>
[[gnu::always_inline]] inline void across_rows_group(const HorizontalJob& job, std::size_t y0,
                                                     std::size_t group, const ColumnChunk& chunk,
                                                     v4d* widened) {
  const unsigned char* row[row_group];
  unsigned char* out[row_group];
  for (std::size_t r = 0; r < row_group; ++r) {
    row[r] = job.src + (y0 + std::min(r, group - 1)) * job.src_width * D;
    out[r] = job.dst + (y0 + std::min(r, group - 1)) * job.dst_width * D;
  }
  widen_across_rows(row, chunk.src_first * D, chunk.src_end * D, widened);
  // Sixteen pixels at a time, whose D x 16 bytes are whole stores of 16.
  constexpr std::size_t run = 16;
  v4i ints[run * D] = {};
  for (std::size_t x0 = chunk.first; x0 < chunk.end; x0 += run) {
    const std::size_t n = std::min(run, chunk.end - x0);
    for (std::size_t i = 0; i < n; ++i) {
      const Taps& t = job.taps[x0 + i];
      const v4d* p = widened + (t.first - chunk.src_first) * D;
      // Enlarging with a short filter gives two to four taps: those counts
      // are unrolled.
      switch (t.count) {
        case 2: across_rows_pixel<D, 2>(p, t, ints + i * D); break;
        case 3: across_rows_pixel<D, 3>(p, t, ints + i * D); break;
        case 4: across_rows_pixel<D, 4>(p, t, ints + i * D); break;
        default: across_rows_pixel<D, 0>(p, t, ints + i * D);
      }
    }
    for (std::size_t b = 0; b < n * D; b += 16)
      store_across_rows(ints + b, std::min<std::size_t>(16, n * D - b), out, group, x0 * D + b);
  }
}

template <int D>
[[gnu::always_inline]] inline void horizontal_rows(const HorizontalJob& job, std::size_t first,
                                                   std::size_t end) {
  if (job.direct) {
    for (std::size_t y0 = first; y0 < end; y0 += row_group) {
      const std::size_t group = std::min(row_group, end - y0);
      // Four-byte reads of an RGB pixel could run past the piece's last row,
      // into the end of the buffer or a row another thread is writing.
      if (D == 3 && y0 + group == end)
        direct_group<D, true>(job, y0, group);
      else
        direct_group<D, false>(job, y0, group);
    }
    return;
  }
  std::unique_ptr<v4d[]> widened(new v4d[job.widest_stretch * row_group]);
  for (std::size_t y0 = first; y0 < end; y0 += row_group)
    for (const ColumnChunk& chunk : job.chunks) {
      const std::size_t group = std::min(row_group, end - y0);
      if (job.taps.empty())
        widened_group<D>(job, y0, group, chunk, widened.get());
      else
        across_rows_group<D>(job, y0, group, chunk, widened.get());
    }
}

// Output rows of the vertical pass. The sums run along columns, but a whole
// row is carried at once: a block of accumulators stays in the first-level
// cache while every tap row is streamed through it. Blocks hold whole pixels
// of either depth. Splitting the pass over rows rather than columns gives the
// same bytes, since every output byte is still its own sum.
template <int D>
[[gnu::always_inline]] inline void vertical_rows(const VerticalJob& job, std::size_t first,
                                                 std::size_t end) {
  constexpr std::size_t block = 768;
  const std::size_t row_bytes = job.width * D;
  double sum[block];
  for (std::size_t y = first; y < end; ++y) {
    const ResampleSpan& span = job.spans.spans[y];
    const int count = span.last - span.first + 1;
    const unsigned char* top = job.src + static_cast<std::size_t>(span.first) * row_bytes;
    unsigned char* out = job.dst + y * row_bytes;
    for (std::size_t x0 = 0; x0 < row_bytes; x0 += block) {
      const std::size_t len = std::min(block, row_bytes - x0);
      std::fill(sum, sum + len, 0.0);
      for (int k = 0; k < count; ++k) {
        const unsigned char* s = top + static_cast<std::size_t>(k) * row_bytes + x0;
        const double w = span.weights[k];
        for (std::size_t j = 0; j < len; ++j) sum[j] += double(s[j]) * w;
      }
      if (!job.mode.single) {
        std::size_t j = 0;
        for (; j + 4 <= len; j += 4) four_bytes(sum + j, out + x0 + j);
        for (; j < len; ++j) out[x0 + j] = to_byte(sum[j]);
      } else {
        for (std::size_t p = 0; p < len; p += D) store_pixel<D>(out + x0 + p, sum + p, job.mode);
      }
    }
  }
}

// The most taps a vertical span may have to be summed from widened strips
// of the source rows rather than through a block of sums.
constexpr int short_span = 4;

// Short spans are summed a strip of columns at a time. Each source row's
// strip is widened to doubles once, into one of a few slots taken in turn
// by row number, and every output row whose span reads it multiplies the
// doubles directly; a span's rows, consecutive and at most short_span, never
// share a slot.
constexpr std::size_t strip_bytes = 1024;
constexpr std::size_t strip_slots = 8;

// A strip of len bytes widened, padded with zeros to a whole sixteen.
[[gnu::always_inline]] inline void widen_strip(const unsigned char* p, std::size_t len, v4d* out) {
  std::size_t j = 0;
  for (; j + 16 <= len; j += 16) widen_sixteen(load_sixteen(p + j), out + j / 4);
  if (j < len) {
    unsigned char rest[16] = {};
    std::memcpy(rest, p + j, len - j);
    widen_sixteen(load_sixteen(rest), out + j / 4);
  }
}

// One output row's strip from its n widened source strips, each byte's sum
// over the taps in increasing order, started at its first product as
// across_rows_pixel does.
template <int n>
[[gnu::always_inline]] inline void short_span_strip(const v4d* const rows[short_span],
                                                    const double* w, std::size_t len,
                                                    unsigned char* out) {
  for (std::size_t j = 0; j < len; j += 16) {
    __m128i ints[4];
    for (std::size_t q = 0; q < 4; ++q) {
      v4d sum = rows[0][j / 4 + q] * w[0];
      for (int k = 1; k < n; ++k) sum += rows[k][j / 4 + q] * w[k];
      const v4i whole = truncated(sum);
      std::memcpy(&ints[q], &whole, sizeof whole);
    }
    store_up_to_sixteen(out + j, saturated(ints[0], ints[1], ints[2], ints[3]),
                        std::min<std::size_t>(16, len - j));
  }
}

template <int D>
[[gnu::always_inline]] inline void short_span_rows(const VerticalJob& job, std::size_t first,
                                                   std::size_t end) {
  constexpr std::size_t slot_size = strip_bytes / 4;  // v4d a slot
  const std::size_t row_bytes = job.width * D;
  std::unique_ptr<v4d[]> slots(new v4d[strip_slots * slot_size]);
  for (std::size_t x0 = 0; x0 < row_bytes; x0 += strip_bytes) {
    const std::size_t len = std::min(strip_bytes, row_bytes - x0);
    std::size_t held[strip_slots];
    std::fill(held, held + strip_slots, SIZE_MAX);
    for (std::size_t y = first; y < end; ++y) {
      const Taps& t = job.taps[y];
      const v4d* rows[short_span];
      for (int k = 0; k < t.count; ++k) {
        const std::size_t source_row = t.first + std::size_t(k);
        const std::size_t slot = source_row % strip_slots;
        v4d* strip = slots.get() + slot * slot_size;
        if (held[slot] != source_row) {
          widen_strip(job.src + source_row * row_bytes + x0, len, strip);
          held[slot] = source_row;
        }
        rows[k] = strip;
      }
      unsigned char* out = job.dst + y * row_bytes + x0;
      switch (t.count) {
        case 1: short_span_strip<1>(rows, t.weights, len, out); break;
        case 2: short_span_strip<2>(rows, t.weights, len, out); break;
        case 3: short_span_strip<3>(rows, t.weights, len, out); break;
        default: short_span_strip<4>(rows, t.weights, len, out);
      }
    }
  }
}

// Either pass, for a block of rows at either depth, written once and built
// plain and for AVX2.
[[gnu::always_inline]] inline void horizontal_rows(const HorizontalJob& job, std::size_t first,
                                                   std::size_t end) {
  if (job.depth == 3)
    horizontal_rows<3>(job, first, end);
  else
    horizontal_rows<4>(job, first, end);
}

[[gnu::always_inline]] inline void vertical_rows(const VerticalJob& job, std::size_t first,
                                                 std::size_t end) {
  if (!job.taps.empty()) {
    if (job.depth == 3)
      short_span_rows<3>(job, first, end);
    else
      short_span_rows<4>(job, first, end);
  } else if (job.depth == 3) {
    vertical_rows<3>(job, first, end);
  } else {
    vertical_rows<4>(job, first, end);
  }
}

void horizontal_plain(const HorizontalJob& job, std::size_t first, std::size_t end) {
  horizontal_rows(job, first, end);
}

QUILLMERE_AVX2 void horizontal_avx2(const HorizontalJob& job, std::size_t first, std::size_t end) {
  horizontal_rows(job, first, end);
}

void vertical_plain(const VerticalJob& job, std::size_t first, std::size_t end) {
  vertical_rows(job, first, end);
}

QUILLMERE_AVX2 void vertical_avx2(const VerticalJob& job, std::size_t first, std::size_t end) {
  vertical_rows(job, first, end);
}

}  // namespace

namespace {

HorizontalJob horizontal_job(const ResampleWeights& table, const unsigned char* src, unsigned rows,
                             unsigned src_width, int depth, unsigned char* dst, unsigned dst_width,
                             ChannelMode mode) {
  HorizontalJob job{
      table, src, src_width, rows, dst, dst_width, depth, mode, reads_directly(table, src_width),
      {},    0,   {}};
  if (!job.direct) {
    job.chunks = column_chunks(table);
    job.widest_stretch = widest_stretch(job.chunks);
    // Spans too wide to widen a chunk's worth at a time are read directly:
    // the sums are the same, and no thread needs scratch that grows with them.
    job.direct = job.widest_stretch > chunk_stretch;
  }
  if (!job.direct && !job.mode.single) {
    job.taps = nonzero_taps(table);
    if (!sums_in_int_range(job.taps)) job.taps.clear();
  }
  return job;
}

VerticalJob vertical_job(const ResampleWeights& table, const unsigned char* src, unsigned width,
                         int depth, unsigned char* dst, ChannelMode mode) {
  VerticalJob job{table, src, width, dst, depth, mode, {}};
  if (!mode.single) {
    job.taps = nonzero_taps(table);
    const auto longest =
        std::max_element(job.taps.begin(), job.taps.end(),
                         [](const Taps& a, const Taps& b) { return a.count < b.count; });
    if (longest->count > short_span || !sums_in_int_range(job.taps)) job.taps.clear();
  }
  return job;
}

}  // namespace

void ResizeEngine::horizontal_pass(const unsigned char* src, unsigned rows, unsigned src_width,
                                   int depth, unsigned char* dst, unsigned dst_width) const {
  const ResampleWeights table(*resample_filter, dst_width, src_width);
  if (depth != 3 && depth != 4) return;
  const HorizontalJob job =
      horizontal_job(table, src, rows, src_width, depth, dst, dst_width, {single_channel, channel});
  const auto rows_of = imagecore::use_avx2() ? horizontal_avx2 : horizontal_plain;
  imagecore::parallel_pieces(rows, rows_per_piece,
                             [&](std::size_t first, std::size_t end) { rows_of(job, first, end); });
}

void ResizeEngine::vertical_pass(const unsigned char* src, unsigned width, unsigned src_height,
                                 int depth, unsigned char* dst, unsigned dst_height) const {
  const ResampleWeights table(*resample_filter, dst_height, src_height);
  if (depth != 3 && depth != 4) return;
  const VerticalJob job = vertical_job(table, src, width, depth, dst, {single_channel, channel});
  const auto rows_of = imagecore::use_avx2() ? vertical_avx2 : vertical_plain;
  imagecore::parallel_pieces(dst_height, rows_per_piece,
                             [&](std::size_t first, std::size_t end) { rows_of(job, first, end); });
}

void ResizeEngine::vertical_then_horizontal(const unsigned char* src, unsigned src_width,
                                            unsigned src_height, int depth,
                                            unsigned char* heightened, unsigned char* dst,
                                            unsigned dst_width, unsigned dst_height) const {
  const ResampleWeights rows_table(*resample_filter, dst_height, src_height);
  const ResampleWeights columns_table(*resample_filter, dst_width, src_width);
  if (depth != 3 && depth != 4) return;
  const ChannelMode mode{single_channel, channel};
  const VerticalJob down = vertical_job(rows_table, src, src_width, depth, heightened, mode);
  const HorizontalJob across =
      horizontal_job(columns_table, heightened, dst_height, src_width, depth, dst, dst_width, mode);
  const bool avx2 = imagecore::use_avx2();
  const auto down_rows = avx2 ? vertical_avx2 : vertical_plain;
  const auto across_rows = avx2 ? horizontal_avx2 : horizontal_plain;
  // A row of the heightened image is read only by the same row of the
  // result, so each piece goes through both passes with no wait for the
  // other threads between them.
  imagecore::parallel_pieces(dst_height, rows_per_piece, [&](std::size_t first, std::size_t end) {
    down_rows(down, first, end);
    across_rows(across, first, end);
  });
}
