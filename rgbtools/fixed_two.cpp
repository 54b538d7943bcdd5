// Two-decimal formatting by exact integer arithmetic. From 1 to 2^53 a
// double's whole part and fraction are read off its bits: the fraction's
// bits are whole multiples of 2^-52, so 100 times it is an exact 64-bit
// number of 2^-52ths. Below 1 the fraction is the value itself, a multiple of
// 2^-60 once it is 2^-8 or more, so 100 * 2^60 times it is an exact 128-bit
// integer; a smaller one, cut short by the conversion, still rounds to .00
// as it should. Anything else goes to snprintf.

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

// round-half-even(scaled / 2^bits) for the hundredths of a fraction given
// as scaled = 100 * f * 2^bits.
template <class Wide>
std::uint64_t round_to_hundredths(Wide scaled, int bits) {
  const auto q = static_cast<std::uint64_t>(scaled >> bits);
  const std::uint64_t rest = static_cast<std::uint64_t>(scaled) & ((std::uint64_t(1) << bits) - 1);
  const std::uint64_t half = std::uint64_t(1) << (bits - 1);
  return q + std::uint64_t(rest > half) + (std::uint64_t(rest == half) & q & 1);
}

// A magnitude's whole part, and its fraction rounded to hundredths: 0 to
// 100, where 100 carries into the whole part.
struct Split {
  std::uint64_t whole, hundredths;
};

constexpr int mantissa_bits = 52;
constexpr std::uint64_t mantissa_mask = (std::uint64_t(1) << mantissa_bits) - 1;
constexpr int exponent_bias = 1023;

// For 0 <= magnitude < 2^53. Below 1 the conversion goes through signed 64
// bits: one instruction, exact below 2^63.
Split split(double magnitude) {
  if (magnitude < 1) {
    const auto scaled =
        static_cast<unsigned __int128>(static_cast<std::int64_t>(magnitude * fraction_scale)) * 100;
    return {0, round_to_hundredths(scaled, fraction_bits)};
  }
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  // magnitude = m * 2^(e - 52) with 0 <= e <= 52.
  const auto e = static_cast<int>(bits >> mantissa_bits) - exponent_bias;
  const std::uint64_t m = (bits & mantissa_mask) | (mantissa_mask + 1);
  const std::uint64_t fraction = (m << e) & mantissa_mask;
  return {m >> (mantissa_bits - e), round_to_hundredths(fraction * 100, mantissa_bits)};
}

// "0" to "9999", left-aligned in four bytes.
struct FourDigits {
  static constexpr std::uint64_t count = 10000;
  char text[count][4];
  constexpr FourDigits() : text() {
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::size_t length = 1 + (i >= 10) + (i >= 100) + (i >= 1000);
      std::uint64_t n = i;
      for (std::size_t k = length; k-- > 0; n /= 10) text[i][k] = static_cast<char>('0' + n % 10);
    }
  }
};
constexpr FourDigits four_digits;

// Any number of whole digits and any point, for the rare numbers the common
// case leaves; kept out of line so that the common case stays small.
[[gnu::noinline]] char* write_fixed_two(std::uint64_t units, std::uint64_t cents, const char* point,
                                        std::size_t point_length, char* p) {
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
  std::memcpy(p, point, point_length);
  p += point_length;
  std::memcpy(p, digit_pairs[cents], 2);
  return p + 2;
}

[[gnu::noinline]] std::size_t printf_fixed_two(double value, char* out) {
  const int n = std::snprintf(out, fixed_two_room, "%.2f", value);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

std::size_t format_fixed_two(double value, const char* point, std::size_t point_length, char* out) {
  const double magnitude = std::fabs(value);
  // Out of the exact range, or not a number: printf itself, which also
  // takes the decimal point from the locale.
  if (!(magnitude < exact_integers)) return printf_fixed_two(value, out);
  const Split parts = split(magnitude);
  const bool carry = parts.hundredths == 100;
  const std::uint64_t units = parts.whole + carry;
  const std::uint64_t cents = carry ? 0 : parts.hundredths;

  char* p = out;
  *p = '-';
  p += std::signbit(value);
  if (units >= FourDigits::count || point_length != 1)
    return static_cast<std::size_t>(write_fixed_two(units, cents, point, point_length, p) - out);
  // The common case, a few whole digits and a one-byte point, in two
  // fixed-size stores; the bytes past the number are scratch within the
  // caller's room.
  std::memcpy(p, four_digits.text[units], 4);
  p += 1 + (units >= 10) + (units >= 100) + (units >= 1000);
  const char tail[4] = {*point, digit_pairs[cents][0], digit_pairs[cents][1], 0};
  std::memcpy(p, tail, sizeof tail);
  return static_cast<std::size_t>(p - out) + 3;
}

}  // namespace rgbtools
