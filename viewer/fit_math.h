#pragma once
// The viewer's size arithmetic, kept apart from drawing so it can be checked
// without a display. Everything is single precision, truncated toward zero.

namespace viewer_math {

struct Size {
  unsigned w, h;
};

// Truncates a single-precision size toward zero; negative or not-a-number
// sizes give 0 and sizes past 32 bits saturate (the resampler refuses both).
unsigned to_size(float v);

// The scale that makes an image of iw x ih as wide as `widget_w`, and the
// same for the height.
float width_ratio(int widget_w, int iw);
float height_ratio(int widget_h, int ih);

// The display size of an iw x ih image at scale r.
Size scaled_size(int iw, int ih, float r);

// The display size of an image fitted at scale r: scaled_size, except that a
// positive scale keeps at least one pixel each way, so that a very thin
// picture is still shown. A scale of 0 (a widget with no width or height)
// still gives 0.
Size fitted_size(int iw, int ih, float r);

// Top-left corner at which a dw x dh image is centred in a widget.
int centred_offset(int widget_extent, int image_extent);

// The stretch of a centred image that the widget shows along one axis: image
// pixels first .. first + count - 1, drawn from `at` pixels past the widget's
// edge; count is 0 when none shows.
struct Visible {
  int first, count, at;
};
Visible visible_part(int widget_extent, int image_extent);

}  // namespace viewer_math
