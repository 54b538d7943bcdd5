// Two images combined on a new transparent RGBA canvas.

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "imagecore/image.h"
#include "rgbtools/composite.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

constexpr unsigned canvas_depth = 4;

// Clamps an opacity into 0 to 1, so 1.5 becomes 1 and -0.2 becomes 0.
float unit_range(float opacity) {
  if (opacity < 0.0f) return 0.0f;
  if (opacity > 1.0f) return 1.0f;
  return opacity;
}

// A canvas whose pixels the compositing step draws on: all bytes 0
// (transparent black), each drawn pixel turned opaque as it is drawn.
struct Canvas {
  imagecore::PixelArray array;
  int W, H;

  void draw(const Fl_RGB_Image* image, int x, int y, float opacity, CompositeMode mode) {
    composite(array.get(), W, H, canvas_depth, image, x, y, opacity, mode, true);
  }
  Fl_RGB_Image* release() { return imagecore::wrap_array(std::move(array), W, H, canvas_depth); }
};

// Null when a side is not positive or the byte count does not fit 32 bits.
imagecore::PixelArray blank_pixels(std::int64_t W, std::int64_t H) {
  // Sides come in 64 bits, so a negative difference from merge_images is rejected here rather than
  // wrapped.
  if (W <= 0 || H <= 0) return nullptr;
  const std::size_t bytes = imagecore::image_bytes(W, H, canvas_depth);
  // image_bytes gives 0 when the count does not fit 32 bits. A nonzero count, at 4 bytes a pixel,
  // also keeps each side within an int for the Canvas casts.
  if (bytes == 0) return nullptr;
  imagecore::PixelArray array = imagecore::new_pixels(bytes);
  std::memset(array.get(), 0, bytes);
  return array;
}

}  // namespace

Fl_RGB_Image* merge_images(const Fl_RGB_Image* first, const Fl_RGB_Image* second,
                           const merge_placement* placement) {
  if (!first || !second) return nullptr;
  // With no placement, both images sit at the origin at full opacity and the canvas takes the
  // first image's size.
  merge_placement p{0, 0, 0, 0, 1.0f, 1.0f, 0};
  if (placement) {
    p = *placement;
    p.first_opacity = unit_range(p.first_opacity);
    p.second_opacity = unit_range(p.second_opacity);
  }
  std::int64_t W = first->w(), H = first->h();
  if (p.grow_canvas) {
    // Example: first 100 wide at x 0 and second 80 wide at x -20 give W = max(100, 80) - min(0,
    // -20) = 120.
    W = std::max<std::int64_t>(first->w(), second->w()) -
        std::min<std::int64_t>(p.first_x, p.second_x);
    H = std::max<std::int64_t>(first->h(), second->h()) -
        std::min<std::int64_t>(p.first_y, p.second_y);
  }
  imagecore::PixelArray pixels = blank_pixels(W, H);
  if (!pixels) return nullptr;
  Canvas canvas{std::move(pixels), static_cast<int>(W), static_cast<int>(H)};
  // The first image is drawn before the second, so the second lands on top where they overlap.
  canvas.draw(first, p.first_x, p.first_y, p.first_opacity, CompositeMode::over);
  canvas.draw(second, p.second_x, p.second_y, p.second_opacity, CompositeMode::over);
  return canvas.release();
}

Fl_RGB_Image* subtract_merge(const Fl_RGB_Image* first, const Fl_RGB_Image* second, int x, int y,
                             float opacity) {
  if (!first || !second) return nullptr;
  // The canvas takes the first image's size. The first image is drawn whole at opacity 1 before
  // the second is subtracted at (x, y).
  Canvas canvas{blank_pixels(first->w(), first->h()), first->w(), first->h()};
  if (!canvas.array) return nullptr;
  canvas.draw(first, 0, 0, 1.0f, CompositeMode::over);
  canvas.draw(second, x, y, opacity, CompositeMode::subtract);
  return canvas.release();
}

}  // namespace rgbtools
