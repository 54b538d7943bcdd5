// The trace's number formatting against the C library's own "%.2f".

#include "rgbtools/fixed_two.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Formats into a buffer of fixed_two_room bytes and builds the string from the returned length, so
// the decimal point may be several bytes long.
std::string ours(double x, const char* point = ".") {
  char out[rgbtools::fixed_two_room];
  const std::size_t n = rgbtools::format_fixed_two(x, point, std::strlen(point), out);
  return std::string(out, n);
}

std::string printf_fixed_two(double x) {
  char out[400];
  // The result of "%.2f" for the largest double is 309 integer digits plus a sign and ".00", so
  // 400 bytes hold every result.
  std::snprintf(out, sizeof out, "%.2f", x);
  return out;
}

std::vector<double> values() {
  const double inf = std::numeric_limits<double>::infinity();
  // 2.675 and 1.005 are stored just below their decimal spelling and must round down, while values
  // such as 0.125 are exact binary ties.
  std::vector<double> v = {0.0,
                           -0.0,
                           0.125,
                           0.375,
                           0.625,
                           0.875,
                           2.675,
                           1.005,
                           -0.125,
                           -2.675,
                           0.005,
                           -0.005,
                           0.0049,
                           0.995,
                           9.995,
                           99.995,
                           -0.001,
                           1e-300,
                           5e-324,
                           -5e-324,
                           0.5,
                           1.5,
                           2.5,
                           1234.565,
                           4294967295.875,
                           -2147483648.125,
                           9007199254740991.0,
                           9007199254740992.0,
                           9007199254740993.0,
                           4503599627370495.5,
                           1e15 + 0.125,
                           1e300,
                           -1e300,
                           inf,
                           -inf,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min()};
  for (int k = -40000; k <= 40000; ++k) {
    v.push_back(k / 200.0);
    v.push_back(k / 8.0 + 0.0);
    v.push_back(k * 1000.0 + k / 200.0);
  }
  // Every whole part up to past four digits, with ties and a fraction that
  // carries into the units.
  for (int whole = 0; whole <= 10001; ++whole) {
    v.push_back(whole + 0.125);
    v.push_back(-(whole + 0.625));
    v.push_back(whole + 0.995);
    v.push_back(whole + 0.005);
  }
  // The fixed seed gives the same values on every run.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    // Any bit pattern of a finite double whose magnitude is below 2^60.
    std::uint64_t bits = random();
    // An exponent field from 983 to 1082 gives magnitudes from 2^-40 up to just under 2^60; the
    // mask keeps the sign and mantissa bits.
    const std::uint64_t exponent = 1023 - 40 + (bits >> 52) % 100;
    bits = (bits & 0x800FFFFFFFFFFFFFull) | (exponent << 52);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    v.push_back(x);
  }
  // A 53-bit integer scaled by 2^-50 gives values below 8 whose fractions use every mantissa bit.
  for (int i = 0; i < 100000; ++i) v.push_back(std::ldexp(double(random() >> 11), -50));
  return v;
}

TEST(FixedTwo, SameAsPrintf) {
  // Stops at the first difference and prints the value in hexfloat, so the exact bits can be
  // reproduced.
  for (const double x : values()) ASSERT_EQ(ours(x), printf_fixed_two(x)) << std::hexfloat << x;
}

TEST(FixedTwo, TakesTheDecimalPointItIsGiven) {
  EXPECT_EQ(ours(-12.25, ","), "-12,25");
  // The two-byte point is spliced in as given. The literal is split because a hex escape would
  // otherwise swallow the digits 12.
  EXPECT_EQ(ours(0.125, "\xd9\xab"),
            "0\xd9\xab"
            "12");
  EXPECT_EQ(ours(-0.0, ","), "-0,00");
}

}  // namespace
