// The toolbar strip's backdrop: the pixels the viewer has just drawn under
// the strip, darkened, edged with light lines and blurred, rebuilt on every
// draw of the viewer.

#include "app/frosted_strip.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <utility>

#include "app/wmain.h"
#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/rgbtools.h"

namespace {
constexpr std::uint32_t opaque_white = 0xFFFFFFFF;
constexpr std::uint32_t faint_white = 0xFFFFFF1F;
}  // namespace

void frost_backdrop(Fl_RGB_Image* strip) {
  const int W = strip->w(), H = strip->h();
  const auto shape = imagecore::shape_of(strip);
  imagecore::run_sized(shape ? shape->bytes : 0, [&] {
    rgbtools::brightness_inplace(strip, -50);
    rgbtools::draw_line(strip, 0, 0, W, 0, opaque_white);
    rgbtools::draw_line(strip, 0, 2, W, 2, opaque_white);
    rgbtools::draw_line(strip, 0, H - 1, W, H - 1, opaque_white);
    rgbtools::blur_inplace(strip, 8);
    rgbtools::draw_line(strip, 0, H - 1, W, H - 1, faint_white);
  });
}

void WMain::on_drawn() {
  // Hidden while its image is replaced, so it never draws a released one.
  strip_box->hide();
  rgbtools::discard_image(strip_image);

  const int X = strip_box->x(), Y = strip_box->y(), W = strip_box->w(), H = strip_box->h();
  const std::size_t bytes = imagecore::image_bytes(W > 0 ? W : 0, H > 0 ? H : 0, 3);
  if (bytes > 0) {
    imagecore::PixelArray pixels = imagecore::new_pixels(bytes);
    // The viewer covers the window and has just drawn all of it, so this is
    // the fresh picture, never the previous backdrop.
    fl_read_image(pixels.get(), X, Y, W, H, 0);
    strip_image = imagecore::wrap_array(std::move(pixels), W, H, 3);
    frost_backdrop(strip_image);
  }
  strip_box->image(strip_image);
  strip_box->show();
}
