#include "viewer/progress_marker.h"

#include <algorithm>

namespace viewer_math {

namespace {

// Keeps far-off marker positions representable; anything this far out is
// clipped away anyway.
int clamp_coordinate(std::int64_t v) {
  constexpr std::int64_t limit = 1 << 29;
  return static_cast<int>(std::max(-limit, std::min(v, limit)));
}

}  // namespace

MarkerGeometry marker_geometry(int x, int y, int w, int h, std::uint32_t min, std::uint32_t max,
                               std::uint32_t value) {
  MarkerGeometry g;
  // The slot count is taken in 64 bits: for the full range 0 .. 2^32 - 1 it
  // is 2^32, which in 32 bits would wrap to a zero divisor. Every other range
  // gives the same slot width either way.
  const std::int64_t span = std::int64_t(max) - std::int64_t(min) + 1;
  g.seg = span > 0 ? static_cast<int>(w / span) : 0;
  if (g.seg < 2) g.seg = 2;
  g.bh = h / 256;
  if (g.bh < 2) g.bh = 2;
  // The value's offset from min is a signed 32-bit difference: a value below
  // min puts the marker left of the first slot.
  const std::int64_t offset = static_cast<std::int32_t>(value - min);
  g.mx = clamp_coordinate(x + offset * g.seg + w / 512);
  g.my = y + h - h / 100;
  g.ty = g.my - g.bh;
  return g;
}

}  // namespace viewer_math
