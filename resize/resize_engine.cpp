#include "resize/resize_engine.h"

#include <FL/Fl_RGB_Image.H>

#include <optional>
#include <utility>

#include "imagecore/image.h"

void ResizeEngine::set_single_channel(bool on, char selector) {
  single_channel = on;
  channel = (on && selector >= 1 && selector <= 3) ? selector : 0;
}

Fl_RGB_Image* ResizeEngine::scale(const Fl_RGB_Image* source, unsigned W, unsigned H) const {
  const std::optional<imagecore::ImageShape> shape = imagecore::shape_of(source);
  // Only RGB and RGBA are resampled; zero targets and byte counts past 32
  // bits are refused rather than allocated short.
  if (!shape || (shape->d != 3 && shape->d != 4)) return nullptr;
  const unsigned sw = shape->w, sh = shape->h, d = shape->d;
  const std::size_t bytes = imagecore::image_bytes(W, H, d);
  if (bytes == 0) return nullptr;

  if (W == sw && H == sh) return imagecore::owning_copy(source);

  const unsigned char* s = imagecore::pixels(source);
  imagecore::PixelArray result = imagecore::new_pixels(bytes);
  const int depth = static_cast<int>(d);

  unsigned char* out = result.get();
  // The width is resampled first when it shrinks and last when it grows, so
  // the vertical pass runs over the narrower width, and the intermediate
  // image is never larger than the source or the result.
  if (H == sh) {
    horizontal_pass(s, sh, sw, depth, out, W);
  } else if (W == sw) {
    vertical_pass(s, sw, sh, depth, out, H);
  } else if (W < sw) {
    const imagecore::PixelArray narrowed = imagecore::new_pixels(std::size_t(W) * sh * d);
    horizontal_pass(s, sh, sw, depth, narrowed.get(), W);
    vertical_pass(narrowed.get(), W, sh, depth, out, H);
  } else {
    const imagecore::PixelArray heightened = imagecore::new_pixels(std::size_t(sw) * H * d);
    vertical_then_horizontal(s, sw, sh, depth, heightened.get(), out, W, H);
  }
  return imagecore::wrap_array(std::move(result), W, H, d);
}
