#pragma once
// How much of each colour line i of an n-line gradient carries.

#include <cstdint>

namespace rgbtools {

struct GradientWeights {
  float first;   // r: 1 on line 0, falling by about 1/n a line
  float second;  // t = 1 - r
};

// r = (10 n - 10 i) x (0.1 / n) in single precision, for 0 <= i < n. Ten
// times a 32-bit n passes 32 bits, so both products are formed in 64 bits and
// each converted to float before the subtraction.
inline GradientWeights gradient_weights(std::uint64_t n, std::uint64_t i) {
  const float q = 0.1f / static_cast<float>(n);
  const float r = (static_cast<float>(10 * n) - static_cast<float>(10 * i)) * q;
  return {r, 1.0f - r};
}

}  // namespace rgbtools
