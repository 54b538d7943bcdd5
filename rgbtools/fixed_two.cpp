// Two-decimal formatting by exact integer arithmetic. Below 2^53 a double's
// fraction has at most 60 significant bits once it is 1/256 or more, so
// 100 times it is an exact integer over a power of two in 64 bits; smaller
// fractions round to .00. Anything else goes to snprintf.

#include "rgbtools/fixed_two.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rgbtools {

namespace {

constexpr double exact_integers = 9007199254740992.0;  // 2^53
constexpr int mantissa_bits = 53;
constexpr int below_half_cent = -7;  // a fraction under 2^-8 is under 0.005

// round-half-even(100 * f) for 0 <= f < 1.
std::uint64_t hundredths(double f) {
  if (f == 0.0) return 0;
  int e = 0;
  const double m = std::frexp(f, &e);  // f = m * 2^e, 0.5 <= m < 1, e <= 0
  if (e < below_half_cent) return 0;
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(m, mantissa_bits));
  const int shift = mantissa_bits - e;          // 53 .. 60
  const std::uint64_t scaled = mantissa * 100;  // below 2^60
  const std::uint64_t q = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t(1) << shift) - 1);
  const std::uint64_t half = std::uint64_t(1) << (shift - 1);
  return q + ((rest > half || (rest == half && (q & 1))) ? 1 : 0);
}

}  // namespace

std::size_t format_fixed_two(double value, const char* point, std::size_t point_length, char* out) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < exact_integers)) {
    // Out of the fast path's range, or not a number: printf itself, which
    // also takes the decimal point from the locale.
    const int n = std::snprintf(out, fixed_two_room, "%.2f", value);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  const auto whole = static_cast<std::uint64_t>(magnitude);
  const std::uint64_t cents = whole * 100 + hundredths(magnitude - static_cast<double>(whole));

  char* p = out;
  if (std::signbit(value)) *p++ = '-';
  char digits[20];
  int n = 0;
  std::uint64_t units = cents / 100;
  do {
    digits[n++] = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units != 0);
  while (n > 0) *p++ = digits[--n];
  std::memcpy(p, point, point_length);
  p += point_length;
  const unsigned fraction = static_cast<unsigned>(cents % 100);
  *p++ = static_cast<char>('0' + fraction / 10);
  *p++ = static_cast<char>('0' + fraction % 10);
  return static_cast<std::size_t>(p - out);
}

}  // namespace rgbtools
