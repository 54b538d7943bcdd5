#include "resize/resize_engine.h"

#include <FL/Fl_RGB_Image.H>

#include <memory>

#include "imagecore/image_alloc.h"
#include "platform/memory.h"

void ResizeEngine::set_single_channel(bool on, char selector) {
  single_channel = on;
  channel = (on && selector >= 1 && selector <= 3) ? selector : 0;
}

Fl_RGB_Image* ResizeEngine::scale(const Fl_RGB_Image* source, unsigned W, unsigned H) const {
  unsigned sw, sh, d;
  if (!imagecore::image_shape(source, sw, sh, d)) return nullptr;
  // Only RGB and RGBA are resampled; zero targets and byte counts past 32
  // bits are refused rather than allocated short.
  if (d != 3 && d != 4) return nullptr;
  if (imagecore::image_bytes(sw, sh, d) == 0) return nullptr;
  const std::size_t bytes = imagecore::image_bytes(W, H, d);
  if (bytes == 0) return nullptr;

  if (W == sw && H == sh) return imagecore::owning_copy(source);

  const unsigned char* s = imagecore::pixels(source);
  std::unique_ptr<unsigned char[]> result(platform::new_pixel_array(bytes));
  const int depth = static_cast<int>(d);

  if (W > sw) {
    if (H != sh) {
      // Grow the width last, so the vertical pass runs over the narrower image.
      std::unique_ptr<unsigned char[]> tmp(platform::new_pixel_array(std::size_t(sw) * H * d));
      vertical_pass(s, sw, sh, depth, tmp.get(), H);
      horizontal_pass(tmp.get(), H, sw, depth, result.get(), W);
    } else {
      horizontal_pass(s, sh, sw, depth, result.get(), W);
    }
  } else if (W < sw) {
    if (H != sh) {
      // Shrink the width first, for the same reason.
      std::unique_ptr<unsigned char[]> tmp(platform::new_pixel_array(std::size_t(W) * sh * d));
      horizontal_pass(s, sh, sw, depth, tmp.get(), W);
      vertical_pass(tmp.get(), W, sh, depth, result.get(), H);
    } else {
      horizontal_pass(s, sh, sw, depth, result.get(), W);
    }
  } else {
    vertical_pass(s, sw, sh, depth, result.get(), H);
  }
  return imagecore::wrap_array(result.release(), W, H, d);
}
