// Two-decimal formatting by exact integer arithmetic. Below 2^53 a double's
// fraction f is a multiple of 2^-60 once it is 2^-8 or more, so f * 2^60 is
// an exact integer and 100 times it an exact 128-bit one; a smaller
// fraction, cut short by the conversion, still rounds to .00 as it should.
// Anything else goes to snprintf.

#include "rgbtools/fixed_two.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace rgbtools {

namespace {

constexpr double exact_integers = 0x1p53;
constexpr double fraction_scale = 0x1p60;
constexpr int fraction_bits = 60;

// "00" to "99", two digits at a time.
struct DigitPairs {
  char pair[100][2];
  constexpr DigitPairs() : pair() {
    for (int i = 0; i < 100; ++i) {
      pair[i][0] = static_cast<char>('0' + i / 10);
      pair[i][1] = static_cast<char>('0' + i % 10);
    }
  }
  const char* operator[](std::uint64_t i) const { return pair[i]; }
};
constexpr DigitPairs digit_pairs;

// Whole parts below 2^53 have at most 16 digits.
constexpr std::size_t max_digits = 16;
constexpr std::uint64_t powers_of_ten[max_digits] = {1,
                                                     10,
                                                     100,
                                                     1000,
                                                     10000,
                                                     100000,
                                                     1000000,
                                                     10000000,
                                                     100000000,
                                                     1000000000,
                                                     10000000000,
                                                     100000000000,
                                                     1000000000000,
                                                     10000000000000,
                                                     100000000000000,
                                                     1000000000000000};

// The number of digits of n < 2^53: the bit length times log10(2), 1233 /
// 4096, falls short of it by at most one, which one comparison makes up.
std::size_t decimal_digits(std::uint64_t n) {
  const std::uint64_t m = n | 1;
  const auto bits = static_cast<std::size_t>(64 - __builtin_clzll(m));
  const std::size_t guess = (bits * 1233) >> 12;
  return guess + (m >= powers_of_ten[guess]);
}

// round-half-even(100 * f) for 0 <= f < 1, without a branch on the digits.
// Conversions go through signed 64 bits: one instruction, exact below 2^63.
std::uint64_t hundredths(double f) {
  const auto scaled =
      static_cast<unsigned __int128>(static_cast<std::int64_t>(f * fraction_scale)) * 100;
  const auto q = static_cast<std::uint64_t>(scaled >> fraction_bits);
  const std::uint64_t rest =
      static_cast<std::uint64_t>(scaled) & ((std::uint64_t(1) << fraction_bits) - 1);
  const std::uint64_t half = std::uint64_t(1) << (fraction_bits - 1);
  return q + std::uint64_t(rest > half) + (std::uint64_t(rest == half) & q & 1);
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
  const auto whole = static_cast<std::int64_t>(magnitude);
  // 100 hundredths, a fraction that rounds up, carry into the units.
  const std::uint64_t h = hundredths(magnitude - static_cast<double>(whole));
  const bool carry = h == 100;
  std::uint64_t units = std::uint64_t(whole) + carry;
  const std::uint64_t cents = carry ? 0 : h;

  char* p = out;
  if (std::signbit(value)) *p++ = '-';
  char* d = p + decimal_digits(units);
  p = d;
  while (units >= 100) {
    d -= 2;
    std::memcpy(d, digit_pairs[units % 100], 2);
    units /= 100;
  }
  if (units >= 10)
    std::memcpy(d - 2, digit_pairs[units], 2);
  else
    d[-1] = static_cast<char>('0' + units);
  // Nearly every locale's point is one byte: stored as such, not copied by a
  // call sized when running.
  if (point_length == 1)
    *p = *point;
  else
    std::memcpy(p, point, point_length);
  p += point_length;
  std::memcpy(p, digit_pairs[cents], 2);
  p += 2;
  return static_cast<std::size_t>(p - out);
}

}  // namespace rgbtools
