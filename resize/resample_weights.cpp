#include <algorithm>
#include <cmath>

#include "imagecore/parallel.h"
#include "resize/resize_engine.h"

ResampleWeights::ResampleWeights(const GenericFilter& filter, unsigned n, unsigned m) : length(n) {
  const double scale = static_cast<double>(n) / static_cast<double>(m);
  double w = filter.width;
  double factor = 1.0;
  if (scale < 1.0) {
    w = w / scale;
    factor = scale;
  }
  // No span can have more than m taps, so a window above m + 1 would only
  // waste memory (and may not fit an int for extreme shrinks); capping it
  // there never changes a span.
  const double full_window = 2.0 * std::ceil(w) + 1.0;
  window = full_window > static_cast<double>(m) + 1.0 ? static_cast<int>(m) + 1
                                                      : static_cast<int>(full_window);

  const std::size_t stride = static_cast<std::size_t>(window);
  spans.reset(new ResampleSpan[n]);
  storage.reset(new double[static_cast<std::size_t>(n) * stride]());
  for (unsigned i = 0; i < n; ++i) spans[i].weights = storage.get() + i * stride;

  const double inv = 1.0 / scale;
  const double offset = 0.5 / scale - 0.5;
  const double last_index = static_cast<double>(m) - 1.0;
  const auto fill = [&](std::size_t u) {
    ResampleSpan& span = spans[u];
    const double centre = static_cast<double>(u) * inv + offset;
    const double lo = std::max(std::floor(centre - w), 0.0);
    const double hi = std::min(std::ceil(centre + w), last_index);
    int first = static_cast<int>(lo);
    const int last = static_cast<int>(hi);
    if (last - first >= window) ++first;
    span.first = first;
    span.last = last;

    double* weights = span.weights;
    double sum = 0.0;
    for (int l = first; l <= last; ++l) {
      const double value = factor * filter.filter((centre - l) * factor);
      weights[l - first] = value;
      sum += value;
    }
    if (sum != 1.0 && sum > 0.0) {
      const double r = 1.0 / sum;
      for (int k = 0; k <= last - first; ++k) weights[k] *= r;
      while (span.last > span.first && weights[span.last - span.first] == 0.0) --span.last;
    }
  };
  // A table is small beside the picture it serves, and is sized as a job
  // like any other: a small one is filled on the calling thread.
  imagecore::run_sized(std::size_t(n) * stride * sizeof(double),
                       [&] { imagecore::parallel_for(n, fill); });
}

double ResampleWeights::weight(unsigned i, unsigned k) const {
  if (i >= length || k >= static_cast<unsigned>(window)) return 0.0;
  return spans[i].weights[k];
}
