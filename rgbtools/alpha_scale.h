#pragma once
// Scaling bytes by a factor limited to 0..1, the step the alpha operations
// share.

#include <array>

namespace rgbtools {

using ScaleTable = std::array<unsigned char, 256>;

// Entry v is trunc(v x f) in single precision, f being `factor` limited to
// 0..1. A factor that is not a number counts as above 1: it scales nothing
// rather than giving bytes of no defined value.
inline ScaleTable scale_table(float factor) {
  const float f = factor < 0.0f ? 0.0f : factor <= 1.0f ? factor : 1.0f;
  ScaleTable table;
  for (int v = 0; v < 256; ++v)
    table[v] = static_cast<unsigned char>(static_cast<int>(static_cast<float>(v) * f));
  return table;
}

// The depths the colour and alpha operations read: RGB and RGBA.
inline bool colour_depth(unsigned d) { return d == 3 || d == 4; }

}  // namespace rgbtools
