/*
 * Weight functions of the resampling filters, each giving the weight of a source sample at
 * distance x and 0 beyond its reach, and the factory that makes one from its number.
 */
#include <cmath>

#include "resize/filter_numbers.h"
#include "resize/resize_engine.h"

namespace {
const double one_sixth = 1.0 / 6.0;
const double one_third = 1.0 / 3.0;
const double pi = 3.141592653589793;
}  // namespace

double BoxFilter::filter(double x) const { return std::fabs(x) <= width ? 1.0 : 0.0; }

double BilinearFilter::filter(double x) const {
  const double a = std::fabs(x);
  return a < width ? width - a : 0.0;
}

// The coefficients are the cubic's terms with both shape parameters at one third and no linear
// term: p0 = (6 - 2/3)/6 = 8/9 and q0 = (8/3 + 24/3)/6 = 16/9, so the weight is 8/9 at 0 and 1/18
// at 1.
BicubicFilter::BicubicFilter()
    : GenericFilter(2.0),
      p0((6 - 2 * one_third) * one_sixth),
      p2((-18 + 12 * one_third + 6 * one_third) * one_sixth),
      p3((12 - 9 * one_third - 6 * one_third) * one_sixth),
      q0((8 * one_third + 24 * one_third) * one_sixth),
      q1((-12 * one_third - 48 * one_third) * one_sixth),
      q2((6 * one_third + 30 * one_third) * one_sixth),
      q3((-one_third - 6 * one_third) * one_sixth) {}

double BicubicFilter::filter(double x) const {
  const double a = std::fabs(x);
  if (a < 1.0) return (a * p3 + p2) * (x * x) + p0;
  if (a < 2.0) return ((a * q3 + q2) * a + q1) * a + q0;
  return 0.0;
}

// Both pieces give 1/6 at a = 1, so the curve has no step there; at 0 the weight is 4/6.
double BSplineFilter::filter(double x) const {
  const double a = std::fabs(x);
  if (a < 1.0) return ((a * 3 - 6) * (x * x) + 4) * one_sixth;
  if (a < 2.0) {
    const double t = 2 - a;
    return ((t * t) * one_sixth) * t;
  }
  return 0.0;
}

// The weight is sin(πa)/(πa) times sin(πa/width)/(πa/width), each factor taken as 1 at a = 0 to
// avoid dividing by zero.
double Lanczos3Filter::filter(double x) const {
  const double a = std::fabs(x);
  if (a >= width) return 0.0;
  double result = 1.0;
  if (x != 0.0) {
    const double d = a * pi;
    result = std::sin(d) / d;
  }
  const double s = a / width;
  if (s == 0.0) return result;
  const double e = s * pi;
  return result * (std::sin(e) / e);
}

std::unique_ptr<GenericFilter> make_filter(unsigned number) {
  switch (number) {
    case filter_number::box: return std::make_unique<BoxFilter>();
    case filter_number::bilinear: return std::make_unique<BilinearFilter>();
    case filter_number::bicubic: return std::make_unique<BicubicFilter>();
    case filter_number::lanczos3: return std::make_unique<Lanczos3Filter>();
    case filter_number::bspline: return std::make_unique<BSplineFilter>();
    default: return nullptr;
  }
}
