// Blending and subtracting an overlay onto a caller's buffer or in place onto
// an image.

#include <FL/Fl_RGB_Image.H>

#include "imagecore/image.h"
#include "rgbtools/composite.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

// Composites the overlay into the image's own pixels, then drops any cached drawing of it; returns
// 0 only when the image or overlay is null.
int onto_image(Fl_RGB_Image* image, const Fl_RGB_Image* overlay, int x, int y, float opacity,
               CompositeMode mode) {
  if (!image || !overlay) return 0;
  const auto shape = imagecore::shape_of(image);
  // Only RGB and RGBA pixel data are written; any other shape leaves the pixels as they are, yet
  // the image is still uncached and 1 is returned.
  if (shape && (shape->d == 3 || shape->d == 4))
    composite(imagecore::pixels(image), static_cast<int>(shape->w), static_cast<int>(shape->h),
              static_cast<int>(shape->d), overlay, x, y, opacity, mode, false);
  // Without this, a later draw could still show a copy cached before the pixels changed.
  image->uncache();
  return 1;
}

}  // namespace

// Writes into a caller's W by H buffer of D bytes per pixel; unlike onto_image, no depth is
// checked here before calling composite.
void blend_onto_buffer(unsigned char* buffer, int W, int H, int D, const Fl_RGB_Image* overlay,
                       int x, int y, float opacity) {
  composite(buffer, W, H, D, overlay, x, y, opacity, CompositeMode::over, false);
}

// The same call as blend_onto_buffer, differing only in the subtract mode.
void subtract_onto_buffer(unsigned char* buffer, int W, int H, int D, const Fl_RGB_Image* overlay,
                          int x, int y, float opacity) {
  composite(buffer, W, H, D, overlay, x, y, opacity, CompositeMode::subtract, false);
}

int blend_onto_image(Fl_RGB_Image* image, const Fl_RGB_Image* overlay, int x, int y,
                     float opacity) {
  return onto_image(image, overlay, x, y, opacity, CompositeMode::over);
}

int subtract_onto_image(Fl_RGB_Image* image, const Fl_RGB_Image* overlay, int x, int y,
                        float opacity) {
  return onto_image(image, overlay, x, y, opacity, CompositeMode::subtract);
}

}  // namespace rgbtools
