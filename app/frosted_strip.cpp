// The toolbar strip's backdrop: the pixels the viewer has just drawn under
// the strip, darkened, edged with light lines and blurred, rebuilt on every
// draw of the viewer.

#include "app/frosted_strip.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/wmain.h"
#include "imagecore/image.h"
#include "rgbtools/rgbtools.h"

namespace {
constexpr std::uint32_t opaque_white = 0xFFFFFFFF;
constexpr std::uint32_t faint_white = 0xFFFFFF1F;
}  // namespace

void frost_backdrop(Fl_RGB_Image* strip) {
  const int W = strip->w(), H = strip->h();
  rgbtools::brightness_inplace(strip, -50);
  rgbtools::draw_line(strip, 0, 0, W, 0, opaque_white);
  rgbtools::draw_line(strip, 0, 2, W, 2, opaque_white);
  rgbtools::draw_line(strip, 0, H - 1, W, H - 1, opaque_white);
  rgbtools::blur_inplace(strip, 8);
  rgbtools::draw_line(strip, 0, H - 1, W, H - 1, faint_white);
}

void WMain::on_drawn() {
  const int X = strip_box->x(), Y = strip_box->y(), W = strip_box->w(), H = strip_box->h();
  // A redraw clipped to part of the strip (a window or a drag icon moving off
  // it) leaves the rest of the strip on the surface as last built, and
  // rebuilding from that would darken and blur it twice. Any change of the
  // picture redraws the whole viewer, so the backdrop last built still holds.
  int cx, cy, cw, ch;
  if (strip_image && strip_image->w() == W && strip_image->h() == H &&
      fl_clip_box(X, Y, W, H, cx, cy, cw, ch) != 0)
    return;

  // Hidden while its image is replaced, so it never draws a released one.
  strip_box->hide();
  rgbtools::discard_image(strip_image);

  const std::size_t bytes = imagecore::image_bytes(W > 0 ? W : 0, H > 0 ? H : 0, 3);
  if (bytes > 0) {
    imagecore::PixelArray pixels = imagecore::new_pixels(bytes);
    // The viewer covers the window and has just drawn all of it, so this is
    // the fresh picture, never the previous backdrop. In a window shorter
    // than the strip, the rows below the window belong to no drawing and
    // count as the viewer's black.
    const Fl_Window* window = strip_box->window();
    int shown = std::clamp(window ? window->h() - Y : H, 0, H);
    if (shown > 0 && !fl_read_image(pixels.get(), X, Y, W, shown, 0)) shown = 0;
    const std::size_t row = std::size_t(W) * 3;
    std::memset(pixels.get() + shown * row, 0, (H - shown) * row);
    strip_image = imagecore::wrap_array(std::move(pixels), W, H, 3);
    frost_backdrop(strip_image);
  }
  strip_box->image(strip_image);
  strip_box->show();
}
