/*
 * Converts between image and widget sizes in single precision: ratios give a scale, sizes apply it
 * with truncation, and visible_part clips a centred image along one axis.
 */
#include "viewer/fit_math.h"

#include <algorithm>

namespace viewer_math {

unsigned to_size(float v) {
  // Not-a-number fails every comparison, so this test also sends it to 0.
  if (!(v >= 1.0f)) return 0;
  if (v >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<unsigned>(v);
}

float width_ratio(int widget_w, int iw) {
  return static_cast<float>(widget_w) / static_cast<float>(iw);
}

float height_ratio(int widget_h, int ih) {
  return static_cast<float>(widget_h) / static_cast<float>(ih);
}

Size scaled_size(int iw, int ih, float r) {
  return {to_size(static_cast<float>(iw) * r), to_size(static_cast<float>(ih) * r)};
}

Size fitted_size(int iw, int ih, float r) {
  Size size = scaled_size(iw, ih, r);
  if (r > 0.0f) {
    if (size.w == 0) size.w = 1;
    if (size.h == 0) size.h = 1;
  }
  return size;
}

int centred_offset(int widget_extent, int image_extent) {
  return (widget_extent - image_extent) / 2;
}

Visible visible_part(int widget_extent, int image_extent) {
  const long long offset = centred_offset(widget_extent, image_extent);
  const long long start = offset > 0 ? offset : 0;
  // Widget 100 and image 300 give offset -100, start 0 and end 100, so image pixels 100 to 199
  // show from 0.
  const long long end = std::min<long long>(offset + image_extent, widget_extent);
  if (end <= start) return {0, 0, 0};
  return {int(start - offset), int(end - start), int(start)};
}

}  // namespace viewer_math
