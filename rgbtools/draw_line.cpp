// Anti-aliased lines in the manner of Xiaolin Wu: each step along the major
// axis blends the two pixels that straddle the exact line position.

#include <FL/Fl_RGB_Image.H>

#include <cmath>
#include <cstdint>
#include <utility>

#include "imagecore/image.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

struct Canvas {
  unsigned char* pixels;
  std::int64_t w, h;
  int d;
  float v[3];  // the line's value for bytes 0, 1 and 2
};

void plot(const Canvas& c, std::int64_t x, std::int64_t y, float weight) {
  if (x < 0 || x >= c.w || y < 0 || y >= c.h) return;
  unsigned char* p = c.pixels + static_cast<std::size_t>((y * c.w + x) * c.d);
  for (int i = 0; i < 3; ++i) {
    const float blended = p[i] * (1.0f - weight) + c.v[i] * weight;
    p[i] = static_cast<unsigned char>(static_cast<int>(blended));
  }
}

}  // namespace

void draw_line(Fl_RGB_Image* image, int x1, int y1, int x2, int y2, std::uint32_t colour) {
  // Images without pixels, or of a depth with fewer than three bytes a
  // pixel, are left alone rather than written past.
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3) return;
  const Canvas canvas{
      imagecore::pixels(image),
      shape->w,
      shape->h,
      static_cast<int>(shape->d),
      {float((colour >> 8) & 0xFF), float((colour >> 16) & 0xFF), float((colour >> 24) & 0xFF)}};
  const float a = static_cast<float>(colour & 0xFF) * (1.0f / 255.0f);

  const float fx1 = float(x1), fy1 = float(y1), fx2 = float(x2), fy2 = float(y2);
  const float dx = fx2 - fx1, dy = fy2 - fy1;
  const bool shallow = std::fabs(dx) > std::fabs(dy);
  // Equal end points draw nothing; so do end points that only single
  // precision makes equal, which would otherwise give a 0 / 0 gradient.
  if (dx == 0.0f && dy == 0.0f) return;

  // Major and cross coordinates of the start (smaller major) and the end.
  std::int64_t start_major = shallow ? x1 : y1, start_cross = shallow ? y1 : x1;
  std::int64_t end_major = shallow ? x2 : y2;
  float cross = shallow ? fy1 : fx1;
  if (end_major < start_major) {
    std::swap(start_major, end_major);
    start_cross = shallow ? y2 : x2;
    cross = shallow ? fy2 : fx2;
  }
  const float g = shallow ? dy / dx : dx / dy;
  const std::int64_t major_extent = shallow ? canvas.w : canvas.h;

  if (shallow)
    plot(canvas, start_major, start_cross, a);
  else
    plot(canvas, start_cross, start_major, a);

  for (std::int64_t m = start_major + 1; m < end_major; ++m) {
    // Past the image's far edge nothing more can be drawn; the steps before
    // it are all taken, since the running position depends on each addition.
    if (m >= major_extent) break;
    cross += g;
    const float k = std::floor(cross);
    const float f = cross - k;
    const std::int64_t ki = static_cast<std::int64_t>(k);
    if (shallow) {
      plot(canvas, m, ki, (1.0f - f) * a);
      plot(canvas, m, ki + 1, f * a);
    } else {
      plot(canvas, ki, m, (1.0f - f) * a);
      plot(canvas, ki + 1, m, f * a);
    }
  }
}

}  // namespace rgbtools
