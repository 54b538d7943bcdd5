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

bool areas_meet(const Area& a, const Area& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
         a.y < b.y + b.h && b.y < a.y + a.h;
}

Area bar_area(const MarkerGeometry& g) {
  return {std::int64_t(g.mx) - 1, std::int64_t(g.my) - 1, std::int64_t(g.seg) + 2,
          std::int64_t(g.bh) + 2};
}

Area label_area(const MarkerGeometry& g, int text_w, int ascent, int descent) {
  // The outline reaches one pixel around the text; one more on the far sides
  // spares anti-aliased glyphs that reach past their advance.
  return {std::int64_t(g.mx) - 1, std::int64_t(g.ty) - 1 - ascent, std::int64_t(text_w) + 3,
          std::int64_t(ascent) + descent + 3};
}

}  // namespace viewer_math
