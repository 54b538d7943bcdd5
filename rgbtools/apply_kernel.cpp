// Applying a convolution kernel with wrap-around edges. Every output byte is
// its own sum, in double precision, over kernel columns (outer) and kernel
// rows (inner), of the float weight widened to double times the source byte:
// a product that double holds exactly. Vectors only ever run across output
// bytes, so each sum takes its terms in exactly that order.
//
// Two shortcuts leave every byte as it is. A tap whose weight is exactly zero
// is skipped: the bytes are finite, so it would add a zero to a sum that
// starts at +0 and stays finite, which changes nothing (a weight that is not
// a number or infinite is not zero and keeps its tap). And when every weight
// is a whole multiple n of one float c, each partial sum is exactly c times
// the whole number N that the n times the bytes add up to, in any order; N
// is then summed in 16-bit integers and turned into the byte through a table
// of the double expression for each N, made once per call, or through the
// cheapest of a few integer formulas that agrees with every entry of that
// table. Those integer sums are exact in any order, so a whole kernel takes
// its taps of 1 and -1 first, added without a multiply, and reads its rows
// straight from the source, each output row in one pass along its width;
// only the few columns whose window wraps round are gathered first.

#include <FL/Fl_RGB_Image.H>
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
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
typedef std::int16_t v8s __attribute__((vector_size(16)));
typedef std::int16_t v16s __attribute__((vector_size(32)));
typedef std::uint16_t v8u16 __attribute__((vector_size(16)));
typedef std::int32_t v8i __attribute__((vector_size(32)));
typedef std::uint8_t v16b __attribute__((vector_size(16)));

// The largest kernel a record describes faithfully: its count is 8 bits.
constexpr unsigned max_taps = 255;

// Kernels that are not whole make their output in tiles of up to
// tile_pixels columns by band_rows rows. A tile gathers each source row it
// reads once as doubles, wrap-around already applied, and keeps the last
// `height` of them in a ring.
constexpr std::size_t tile_pixels = 128;
constexpr std::size_t band_rows = 64;
constexpr std::size_t lanes = 4;
constexpr std::size_t block = 4 * lanes;  // output bytes summed side by side in doubles
constexpr std::size_t half_block = 8;     // sums made bytes together
constexpr std::size_t wide_block = 16;    // 16-bit sums added together
constexpr std::size_t whole_block = 64;   // output bytes of a whole kernel summed side by side

// How a whole kernel's integer sums N become bytes, from the cheapest form
// that gives every byte of the table: in 16 bits, (N + offset) >> shift or
// (the high half of N * scale, + offset) >> shift, the addition saturating;
// in 32 bits, (N * scale + offset) >> shift; or the table itself.
enum class Form { offset, scaled, linear, table };

// One kernel tap of weight other than zero.
struct Tap {
  unsigned row;        // the kernel row
  std::size_t shift;   // the kernel column times the depth
  double weight;       // the float weight, widened
  std::int16_t whole;  // weight / unit, when the kernel is whole
};

// Everything the tiles share, fixed before the loop.
struct Plan {
  const unsigned char* src;
  unsigned char* dst;
  std::size_t w, h, d;
  unsigned width, height, left, up;  // left, up: taps left of and above the centre
  std::vector<Tap> taps;             // in summing order, columns outer and rows inner
  double factor, bias;
  bool whole;                          // every weight is a whole multiple of one unit
  std::size_t ones, minus_ones;        // a whole kernel's leading taps of 1, then of -1
  int lowest;                          // the least integer sum N a whole kernel can give
  std::vector<unsigned char> byte_of;  // the byte for each integer sum N, from lowest on
  Form form;
  std::int32_t scale, offset;
  int shift;
};

// The integer sums of a whole kernel are formed in 16 bits: the n of its
// positive weights, and those of its negative ones, may add up to no more
// than this many times 255.
constexpr int whole_sum_limit = 32767;
constexpr int byte_top = 255;

// The formula standing in for a table keeps N * scale and the offset each
// below 2^30 in magnitude, so their sum fits 32 bits; its shift is at most
// this.
constexpr std::int64_t linear_limit = std::int64_t(1) << 30;
constexpr int widest_shift = 24;

bool usable(const filter_kernel* kernel) {
  if (!kernel || !kernel->values) return false;
  if (kernel->width == 0 || kernel->height == 0 || kernel->count == 0) return false;
  return unsigned(kernel->width) * kernel->height == kernel->count;
}

// factor * sum + bias, limited to 0 .. 255 (a value that is not a number
// gives 0) and truncated.
unsigned char output_byte(double sum, double factor, double bias) {
  double v = sum * factor + bias;
  v = v > 0.0 ? v : 0.0;
  v = v > 255.0 ? 255.0 : v;
  return static_cast<unsigned char>(static_cast<int>(v));
}

// Looks for the formula that gives every byte of a whole kernel's table,
// with the finest shift that keeps within 32 bits: the scale is the slope
// rounded, and the offset any that meets every N's bounds.
void fit_linear(Plan& p, double slope, int highest) {
  if (!std::isfinite(slope) || !std::isfinite(p.bias)) return;
  const std::int64_t reach = std::max(-p.lowest, highest);
  for (int shift = widest_shift; shift >= 0; --shift) {
    const double scaled = std::ldexp(slope, shift);
    if (!(std::fabs(scaled) * double(reach + 1) < double(linear_limit))) continue;
    const std::int64_t scale = std::llround(scaled), one = std::int64_t(1) << shift;
    if (std::llabs(scale) * reach >= linear_limit) continue;
    std::int64_t low = -linear_limit, high = linear_limit;  // offsets low .. high - 1 fit
    for (std::int64_t N = p.lowest; N <= highest; ++N) {
      const std::int64_t byte = p.byte_of[std::size_t(N - p.lowest)];
      if (byte > 0) low = std::max(low, byte * one - scale * N);
      if (byte < byte_top) high = std::min(high, (byte + 1) * one - scale * N);
    }
    if (low >= high) continue;
    p.form = Form::linear;
    p.scale = std::int32_t(scale);
    p.offset = std::int32_t(low);
    p.shift = shift;
    return;
  }
}

// One sum's byte by a 16-bit form, step by step as the vectors take it.
int short_form_byte(int N, Form form, std::int32_t scale, std::int32_t offset, int shift) {
  constexpr int low16 = -32768, high16 = 32767;
  const int v = form == Form::scaled ? (N * scale) >> 16 : N;
  return std::clamp(std::clamp(v + offset, low16, high16) >> shift, 0, byte_top);
}

// Sets a 16-bit form with the given scale and shift when some offset makes
// it give every byte of the table: the least offset that meets every N's
// bounds, then checked over the whole table.
bool fit_short(Plan& p, Form form, std::int32_t scale, int shift, int highest) {
  constexpr std::int32_t low16 = -32768, high16 = 32767;
  std::int32_t low = low16, high = high16 + 1;  // offsets low .. high - 1 fit
  for (int N = p.lowest; N <= highest && low < high; ++N) {
    const std::int32_t v = form == Form::scaled ? (N * scale) >> 16 : N;
    const std::int32_t byte = p.byte_of[std::size_t(N - p.lowest)];
    if (byte > 0) low = std::max(low, (byte << shift) - v);
    if (byte < byte_top) high = std::min(high, ((byte + 1) << shift) - v);
  }
  if (low >= high) return false;
  for (int N = p.lowest; N <= highest; ++N)
    if (short_form_byte(N, form, scale, low, shift) != p.byte_of[std::size_t(N - p.lowest)])
      return false;
  p.form = form;
  p.scale = scale;
  p.offset = low;
  p.shift = shift;
  return true;
}

// Picks the cheapest form that gives every byte of the table. The 16-bit
// forms keep their shift below 16; the scaled one tries the finest first.
void fit_form(Plan& p, double slope, int highest) {
  constexpr int shifts = 16;
  constexpr double scale_limit = 32767;
  if (!std::isfinite(slope)) return;
  for (int shift = 0; shift < shifts; ++shift)
    if (std::ldexp(slope, shift) == 1.0 && fit_short(p, Form::offset, 1, shift, highest)) return;
  for (int shift = shifts - 1; shift >= 0; --shift) {
    const double scale = std::round(std::ldexp(slope, shifts + shift));
    if (scale == 0.0 || std::fabs(scale) > scale_limit) continue;
    if (fit_short(p, Form::scaled, std::int32_t(scale), shift, highest)) return;
  }
  fit_linear(p, slope, highest);
}

// Makes the plan whole when every tap's weight is exactly n times the
// smallest weight's magnitude, for whole numbers n whose sums over bytes fit
// 16 bits, and tabulates the byte of every sum N that can occur.
void plan_whole(Plan& p) {
  double unit = 0.0;
  for (const Tap& t : p.taps) {
    if (!std::isfinite(t.weight)) return;
    if (unit == 0.0 || std::fabs(t.weight) < unit) unit = std::fabs(t.weight);
  }
  if (p.taps.empty()) return;
  int highest = 0, lowest = 0;
  for (Tap& t : p.taps) {
    const double n = t.weight / unit;
    if (n != std::trunc(n) || n * unit != t.weight || std::fabs(n) > whole_sum_limit) return;
    t.whole = static_cast<std::int16_t>(n);
    (n > 0 ? highest : lowest) += int(n) * byte_top;
    if (highest > whole_sum_limit || lowest < -whole_sum_limit) return;
  }
  p.whole = true;
  p.lowest = lowest;
  for (int N = lowest; N <= highest; ++N)
    p.byte_of.push_back(output_byte(unit * N, p.factor, p.bias));
  fit_form(p, p.factor * unit, highest);
  auto rank = [](const Tap& t) { return t.whole == 1 ? 0 : t.whole == -1 ? 1 : 2; };
  std::stable_sort(p.taps.begin(), p.taps.end(),
                   [&](const Tap& a, const Tap& b) { return rank(a) < rank(b); });
  for (const Tap& t : p.taps) {
    p.ones += t.whole == 1;
    p.minus_ones += t.whole == -1;
  }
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
         double(kernel.bias),
         false,
         0,
         0,
         0,
         {},
         Form::table,
         0,
         0,
         0};
  for (unsigned k = 0; k < p.width; ++k)
    for (unsigned r = 0; r < p.height; ++r) {
      const double weight = double(kernel.values[r * p.width + k]);
      if (weight != 0.0) p.taps.push_back({r, std::size_t(k) * d, weight, 0});
    }
  plan_whole(p);
  return p;
}

// i modulo n, taken into 0 .. n - 1.
std::size_t wrapped(std::int64_t i, std::size_t n) {
  const std::int64_t m = i % std::int64_t(n);
  return std::size_t(m < 0 ? m + std::int64_t(n) : m);
}

// The `count` pixels of source row `row` from column `first` on, wrapping
// round the row's ends as often as needed, as doubles or as bytes.
template <class T>
[[gnu::always_inline]] inline void gather(const Plan& p, const unsigned char* row,
                                          std::int64_t first, std::size_t count, T* out) {
  for (std::size_t done = 0; done < count;) {
    const std::size_t x = wrapped(first + std::int64_t(done), p.w);
    const std::size_t n = std::min(count - done, p.w - x);
    const unsigned char* s = row + x * p.d;
    T* o = out + done * p.d;
    for (std::size_t i = 0; i < n * p.d; ++i) o[i] = T(s[i]);
    done += n;
  }
}

[[gnu::always_inline]] inline void add_products(v4d& sum, const double* q, double w) {
  v4d x;
  std::memcpy(&x, q, sizeof x);
  sum += x * w;
}

// output_byte for four sums.
[[gnu::always_inline]] inline void store_bytes(const v4d& sum, const Plan& p, unsigned char* out) {
  const v4d zero = {0.0, 0.0, 0.0, 0.0}, top = {255.0, 255.0, 255.0, 255.0};
  v4d v = sum * p.factor + p.bias;
  v = v > zero ? v : zero;
  v = v > top ? top : v;
  const v4i bytes = __builtin_convertvector(v, v4i);
  for (std::size_t l = 0; l < lanes; ++l) out[l] = static_cast<unsigned char>(bytes[l]);
}

// One output row of a tile, `bytes` long; rows[r] is the gathered source row
// for kernel row r, starting at the tile's first tap column. The sums of
// the last block may run into the rows' padding; those bytes are dropped.
[[gnu::always_inline]] inline void tile_row(const Plan& p, const double* const* rows,
                                            std::size_t bytes, unsigned char* out) {
  for (std::size_t j = 0; j < bytes; j += block) {
    v4d s0 = {0.0, 0.0, 0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
    for (const Tap& t : p.taps) {
      const double* q = rows[t.row] + j + t.shift;
      add_products(s0, q, t.weight);
      add_products(s1, q + lanes, t.weight);
      add_products(s2, q + 2 * lanes, t.weight);
      add_products(s3, q + 3 * lanes, t.weight);
    }
    unsigned char b[block];
    store_bytes(s0, p, b);
    store_bytes(s1, p, b + lanes);
    store_bytes(s2, p, b + 2 * lanes);
    store_bytes(s3, p, b + 3 * lanes);
    std::memcpy(out + j, b, std::min(block, bytes - j));
  }
}

// Sixteen source bytes from q as 16-bit words. GCC makes one vpmovzxbw of
// the shuffle for AVX2 but moves its bytes one by one in the plain build,
// and unpacks the conversion well for SSE2 but in four steps for AVX2.
template <bool avx2>
[[gnu::always_inline]] inline void widen(const unsigned char* q, v16s& words) {
  v16b b;
  std::memcpy(&b, q, sizeof b);
  const v16b zero = {};
  if constexpr (avx2)
    words = reinterpret_cast<v16s>(
        __builtin_shufflevector(b, zero, 0, 16, 1, 16, 2, 16, 3, 16, 4, 16, 5, 16, 6, 16, 7, 16, 8,
                                16, 9, 16, 10, 16, 11, 16, 12, 16, 13, 16, 14, 16, 15, 16));
  else
    words = __builtin_convertvector(b, v16s);
}

[[gnu::always_inline]] inline v8s low_half(const v16s& v) {
  return __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
}

[[gnu::always_inline]] inline v8s high_half(const v16s& v) {
  return __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
}

// A 16-bit form's scale, offset and shift in every lane, made once per call
// of whole_row.
struct FormVectors {
  __m128i scale, offset, shift;
};

// A 16-bit form for eight sums; saturating them then to 0 .. 255 completes
// it.
template <Form form>
[[gnu::always_inline]] inline __m128i short_words(const FormVectors& f, const v8s& sum) {
  __m128i v = reinterpret_cast<__m128i>(sum);
  if constexpr (form == Form::scaled) v = _mm_mulhi_epi16(v, f.scale);
  return _mm_sra_epi16(_mm_adds_epi16(v, f.offset), f.shift);
}

// The 32-bit formula for eight sums, each limited to 16 bits; saturating
// those then to 0 .. 255 completes the limiting.
[[gnu::always_inline]] inline __m128i linear_words(const Plan& p, const v8s& sum) {
  const v8i v = (__builtin_convertvector(sum, v8i) * p.scale + p.offset) >> p.shift;
  const v4i low = __builtin_shufflevector(v, v, 0, 1, 2, 3);
  const v4i high = __builtin_shufflevector(v, v, 4, 5, 6, 7);
  return _mm_packs_epi32(reinterpret_cast<__m128i>(low), reinterpret_cast<__m128i>(high));
}

// The table's bytes for eight sums; N - lowest lies in 0 .. 65534.
[[gnu::always_inline]] inline void table_bytes(const Plan& p, const v8s& sum, unsigned char* out) {
  std::uint16_t at[half_block];
  const v8u16 index = reinterpret_cast<v8u16>(sum) - static_cast<std::uint16_t>(p.lowest);
  std::memcpy(at, &index, sizeof at);
  for (std::size_t l = 0; l < half_block; ++l) out[l] = p.byte_of[at[l]];
}

// The bytes of sixteen sums, by the plan's form.
template <Form form>
[[gnu::always_inline]] inline void sum_bytes(const Plan& p, const FormVectors& f, const v16s& sum,
                                             unsigned char* out) {
  if constexpr (form == Form::table) {
    table_bytes(p, low_half(sum), out);
    table_bytes(p, high_half(sum), out + half_block);
  } else {
    __m128i bytes;
    if constexpr (form == Form::linear)
      bytes = _mm_packus_epi16(linear_words(p, low_half(sum)), linear_words(p, high_half(sum)));
    else
      bytes = _mm_packus_epi16(short_words<form>(f, low_half(sum)),
                               short_words<form>(f, high_half(sum)));
    std::memcpy(out, &bytes, sizeof bytes);
  }
}

// One output row of a whole kernel, `bytes` long; rows[r] is the source row
// for kernel row r from the first output's leftmost tap on, readable to the
// end of the last block. Every lane's sum, a block's padding included, is a
// sum of whole multiples of bytes and so lies in the table.
template <Form form, bool avx2>
[[gnu::always_inline]] inline void whole_row(const Plan& p, const unsigned char* const* rows,
                                             std::size_t bytes, unsigned char* out) {
  constexpr std::size_t parts = whole_block / wide_block;
  const std::size_t taps = p.taps.size(), ones = p.ones, signed_ones = p.ones + p.minus_ones;
  const FormVectors f{_mm_set1_epi16(static_cast<std::int16_t>(p.scale)),
                      _mm_set1_epi16(static_cast<std::int16_t>(p.offset)),
                      _mm_cvtsi32_si128(p.shift)};
  const unsigned char* from[max_taps];  // each tap's first source byte
  v16s whole[max_taps];                 // each tap's whole number in every lane
  for (std::size_t i = 0; i < taps; ++i) {
    from[i] = rows[p.taps[i].row] + p.taps[i].shift;
    whole[i] = v16s{} + p.taps[i].whole;
  }
  for (std::size_t j = 0; j < bytes; j += whole_block) {
    v16s sum[parts] = {}, q;
    for (std::size_t i = 0; i < ones; ++i)
      for (std::size_t h = 0; h < parts; ++h) {
        widen<avx2>(from[i] + j + h * wide_block, q);
        sum[h] += q;
      }
    for (std::size_t i = ones; i < signed_ones; ++i)
      for (std::size_t h = 0; h < parts; ++h) {
        widen<avx2>(from[i] + j + h * wide_block, q);
        sum[h] -= q;
      }
    for (std::size_t i = signed_ones; i < taps; ++i)
      for (std::size_t h = 0; h < parts; ++h) {
        widen<avx2>(from[i] + j + h * wide_block, q);
        sum[h] += q * whole[i];
      }
    if (bytes - j >= whole_block) {
      for (std::size_t h = 0; h < parts; ++h)
        sum_bytes<form>(p, f, sum[h], out + j + h * wide_block);
    } else {
      unsigned char b[whole_block];
      for (std::size_t h = 0; h < parts; ++h) sum_bytes<form>(p, f, sum[h], b + h * wide_block);
      std::memcpy(out + j, b, bytes - j);
    }
  }
}

// Output pixels x0 .. x1-1 of the row whose source rows are `rows`, from
// those rows gathered into `gathered` (one slot of `slot` bytes per kernel
// row).
template <Form form, bool avx2>
[[gnu::always_inline]] inline void whole_edge(const Plan& p, const unsigned char* const* rows,
                                              unsigned char* gathered, std::size_t slot,
                                              std::size_t x0, std::size_t x1, unsigned char* out) {
  const unsigned char* slots[max_taps];
  for (unsigned r = 0; r < p.height; ++r) {
    slots[r] = gathered + r * slot;
    gather(p, rows[r], std::int64_t(x0) - p.left, x1 - x0 + p.width - 1, gathered + r * slot);
  }
  whole_row<form, avx2>(p, slots, (x1 - x0) * p.d, out + x0 * p.d);
}

// Output rows first .. last-1 of a whole kernel. The inner columns, whose
// windows lie inside the source row, are read straight from the source in
// whole blocks; the columns left of them, and those from the end of their
// last block on, from rows gathered with wrap-around.
template <Form form, bool avx2>
[[gnu::always_inline]] inline void whole_rows(const Plan& p, std::size_t first, std::size_t last) {
  const std::size_t row_bytes = p.w * p.d, span = p.width - 1;
  const std::size_t inner = p.w > span ? (p.w - span) * p.d / whole_block * whole_block : 0;
  const std::size_t tail = (p.left * p.d + inner) / p.d;  // the first pixel after the inner blocks
  const std::size_t widest_edge = inner ? std::max<std::size_t>(p.left, p.w - tail) : p.w;
  const std::size_t slot = (widest_edge + span) * p.d + whole_block;
  std::vector<unsigned char> gathered(slot * p.height);
  const unsigned char* rows[max_taps];
  for (std::size_t y = first; y < last; ++y) {
    for (unsigned r = 0; r < p.height; ++r)
      rows[r] = p.src + wrapped(std::int64_t(y) - p.up + r, p.h) * row_bytes;
    unsigned char* out = p.dst + y * row_bytes;
    if (inner == 0) {
      whole_edge<form, avx2>(p, rows, gathered.data(), slot, 0, p.w, out);
      continue;
    }
    // The left edge comes last, when the far ends of its rows are cached.
    whole_row<form, avx2>(p, rows, inner, out + p.left * p.d);
    whole_edge<form, avx2>(p, rows, gathered.data(), slot, tail, p.w, out);
    if (p.left > 0) whole_edge<form, avx2>(p, rows, gathered.data(), slot, 0, p.left, out);
  }
}

template <bool avx2>
[[gnu::always_inline]] inline void convolve_rows(const Plan& p, std::size_t first,
                                                 std::size_t last) {
  switch (p.form) {
    case Form::offset: return whole_rows<Form::offset, avx2>(p, first, last);
    case Form::scaled: return whole_rows<Form::scaled, avx2>(p, first, last);
    case Form::linear: return whole_rows<Form::linear, avx2>(p, first, last);
    case Form::table: return whole_rows<Form::table, avx2>(p, first, last);
  }
}

// The tiles first .. last-1, numbered row of tiles by row of tiles, from
// source rows gathered as doubles.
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
    auto gather_row = [&](std::size_t q) {
      const unsigned char* row = p.src + wrapped(from_y + std::int64_t(q), p.h) * row_bytes;
      gather(p, row, from_x, span, ring.data() + (q % p.height) * slot);
    };
    for (std::size_t q = 0; q + 1 < p.height; ++q) gather_row(q);
    const double* rows[max_taps];
    for (std::size_t i = 0; i < y1 - y0; ++i) {
      gather_row(i + p.height - 1);
      for (unsigned r = 0; r < p.height; ++r) rows[r] = ring.data() + ((i + r) % p.height) * slot;
      tile_row(p, rows, (x1 - x0) * p.d, p.dst + (y0 + i) * row_bytes + x0 * p.d);
    }
  }
}

// Items first .. last-1: output rows of a whole kernel, tiles otherwise.
void convolve_plain(const Plan& p, std::size_t first, std::size_t last) {
  if (p.whole)
    convolve_rows<false>(p, first, last);
  else
    convolve_tiles(p, first, last);
}

QUILLMERE_AVX2 void convolve_avx2(const Plan& p, std::size_t first, std::size_t last) {
  if (p.whole)
    convolve_rows<true>(p, first, last);
  else
    convolve_tiles(p, first, last);
}

// The kernel over the source into the destination. The work is split by
// output rows, or for other kernels by tiles, each made from top to bottom,
// rather than by single columns: every output byte is computed alone from
// the unchanging source, so the bytes are the same either way and at every
// thread count.
void convolve(const Plan& p) {
  const std::size_t tiles = (p.w + tile_pixels - 1) / tile_pixels;
  const std::size_t bands = (p.h + band_rows - 1) / band_rows;
  const auto items_of = imagecore::use_avx2() ? convolve_avx2 : convolve_plain;
  imagecore::parallel_blocks(
      p.whole ? p.h : tiles * bands,
      [&](std::size_t first, std::size_t last) { items_of(p, first, last); });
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
