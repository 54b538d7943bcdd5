/*
 * Frosts a captured strip in place. The darkening, the white lines and the blur run as one job in
 * run_sized, sized by the strip's pixel bytes (0 when it has no shape).
 */
#include "app/frosted_strip.h"

#include <FL/Fl_RGB_Image.H>

#include <cstdint>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/rgbtools.h"

namespace {
constexpr std::uint32_t opaque_white = rgbtools::line_colour(255, 255, 255, 255);
constexpr std::uint32_t faint_white = rgbtools::line_colour(255, 255, 255, 31);
}  // namespace

void frost_backdrop(Fl_RGB_Image* strip) {
  const int W = strip->w(), H = strip->h();
  const auto shape = imagecore::shape_of(strip);
  imagecore::run_sized(shape ? shape->bytes : 0, [&] {
    rgbtools::brightness_inplace(strip, -50);
    rgbtools::draw_line(strip, 0, 0, W, 0, opaque_white);
    rgbtools::draw_line(strip, 0, 2, W, 2, opaque_white);
    // The last row gets an opaque line before the blur and a faint one after it, which keeps a
    // visible edge that the blur would soften.
    rgbtools::draw_line(strip, 0, H - 1, W, H - 1, opaque_white);
    rgbtools::blur_inplace(strip, 8);
    rgbtools::draw_line(strip, 0, H - 1, W, H - 1, faint_white);
  });
}
