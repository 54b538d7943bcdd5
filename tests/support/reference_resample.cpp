// The resampling rules read literally: one filter call per tap and pixel,
// no tables shared between pixels, no vectors.

#include "tests/support/reference_resample.h"

#include <cmath>

namespace testing_support {

namespace {

// The source samples first to last that feed one output sample, with one weight per sample.
struct Span {
  int first, last;
  std::vector<double> w;
};

Span span_of(const GenericFilter& f, unsigned n, unsigned m, unsigned u) {
  // scale is output length over input length, so below 1 shrinks. Shrinking stretches the filter
  // by 1/scale and scales its values by scale; for example, 100 -> 50 turns width 2 into 4.
  const double scale = double(n) / double(m);
  double w = f.width, factor = 1.0;
  if (scale < 1) {
    w = w / scale;
    factor = scale;
  }
  const int window = int(2 * std::ceil(w) + 1);
  // The source position of output u with pixel centres at half-integers: for m = 100, n = 50 and u
  // = 0 it is 0 + (1 - 0.5) = 0.5.
  const double centre = u * (1.0 / scale) + (0.5 / scale - 0.5);
  double lo = std::floor(centre - w), hi = std::ceil(centre + w);
  if (lo < 0) lo = 0;
  if (hi > m - 1.0) hi = m - 1.0;
  Span s{int(lo), int(hi), {}};
  // The rounded bounds can exceed window samples by one, so that one is taken off the front.
  if (s.last - s.first >= window) s.first += 1;
  double sum = 0;
  for (int l = s.first; l <= s.last; ++l) {
    s.w.push_back(factor * f.filter((centre - l) * factor));
    sum += s.w.back();
  }
  // Weights are renormalised to sum to 1 unless they already do or their sum is not positive;
  // trailing zero weights are trimmed only in that case.
  if (sum != 1.0 && sum > 0) {
    const double r = 1.0 / sum;
    for (double& x : s.w) x *= r;
    while (s.last > s.first && s.w[s.last - s.first] == 0.0) --s.last;
  }
  return s;
}

std::uint8_t byte_of(double v) {
  // Rounds half up, then clamps: 254.6 -> 255, and -3.2 -> int(-2.7) = -2 -> 0.
  const int t = int(v + 0.5);
  return std::uint8_t(t > 255 ? 255 : t < 0 ? 0 : t);
}

}  // namespace

Bytes reference_pass(const GenericFilter& f, const Bytes& src, unsigned m, unsigned n,
                     unsigned count, int d, bool horizontal) {
  const unsigned out_w = horizontal ? n : count, in_w = horizontal ? m : count;
  Bytes out(std::size_t(n) * count * d);
  for (unsigned j = 0; j < count; ++j)
    for (unsigned i = 0; i < n; ++i) {
      const Span s = span_of(f, n, m, i);
      for (int c = 0; c < d; ++c) {
        double v = 0;
        for (int k = 0; k <= s.last - s.first; ++k) {
          // A horizontal line j is row j; a vertical line j is column j of an image count wide, so
          // tap k reads row first + k.
          const std::size_t at = horizontal ? (std::size_t(j) * in_w + s.first + k) * d + c
                                            : (std::size_t(s.first + k) * in_w + j) * d + c;
          v += src[at] * s.w[k];
        }
        const std::size_t to = horizontal ? (std::size_t(j) * out_w + i) * d + c
                                          : (std::size_t(i) * out_w + j) * d + c;
        out[to] = byte_of(v);
      }
    }
  return out;
}

Bytes reference_scale(const GenericFilter& f, const Bytes& src, unsigned sw, unsigned sh, int d,
                      unsigned W, unsigned H) {
  // An unchanged size returns the source with no pass at all.
  if (W == sw && H == sh) return src;
  // A growing width takes the vertical pass first and the horizontal last; a shrinking width takes
  // the horizontal pass first.
  if (W > sw) {
    Bytes t = H != sh ? reference_pass(f, src, sh, H, sw, d, false) : src;
    return reference_pass(f, t, sw, W, H, d, true);
  }
  if (W < sw) {
    Bytes t = reference_pass(f, src, sw, W, sh, d, true);
    return H != sh ? reference_pass(f, t, sh, H, W, d, false) : t;
  }
  // Only the height differs here, so one vertical pass is enough.
  return reference_pass(f, src, sh, H, sw, d, false);
}

}  // namespace testing_support
