// What is on screen as RGB images: the pixels under a widget read back from
// the surface being drawn, and whole windows drawn off screen.

#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstring>
#include <utility>

#include "imagecore/image.h"
#include "rgbtools/blurred_copy.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

constexpr unsigned rgb_depth = 3;

// The window drawn into an image surface of its size, shown for the drawing
// if it was hidden; the display is the current drawing surface afterwards.
imagecore::ImagePtr drawn_window(Fl_Window* window) {
  if (!window || window->w() <= 0 || window->h() <= 0) return nullptr;
  // A window that was never shown may still report itself visible, yet draws
  // nothing until it is mapped; shown() tells.
  const bool was_visible = window->shown() && window->visible_r();
  if (!was_visible) window->show();
  Fl_Image_Surface surface(window->w(), window->h());
  surface.set_current();
  surface.draw(window, 0, 0);
  // Taken while the surface is current: taking it ends the surface's drawing
  // and pops the clip its set_current pushed.
  imagecore::ImagePtr image(surface.image());
  Fl_Display_Device::display_device()->set_current();
  if (!was_visible) window->hide();
  return image;
}

}  // namespace

Fl_RGB_Image* snapshot_widget(Fl_Widget* widget) {
  int x = 0, y = 0;
  if (widget) {
    x = widget->x();
    y = widget->y();
  } else {
    // A top-level window's x() and y() are its place on the screen; its own
    // drawing starts at (0, 0), so that is where its area is read.
    widget = Fl::first_window();
    if (!widget) return nullptr;
  }
  const int w = widget->w(), h = widget->h();
  if (w <= 0 || h <= 0) return nullptr;
  const std::size_t bytes = imagecore::image_bytes(unsigned(w), unsigned(h), rgb_depth);
  if (bytes == 0) return nullptr;
  imagecore::PixelArray array = imagecore::new_pixels(bytes);
  // Whatever the read-back cannot deliver stays black, never stale memory.
  std::memset(array.get(), 0, bytes);
  fl_read_image(array.get(), x, y, w, h, 0);
  return imagecore::wrap_array(std::move(array), unsigned(w), unsigned(h), rgb_depth);
}

Fl_RGB_Image* snapshot_window(Fl_Window* window) { return drawn_window(window).release(); }

Fl_RGB_Image* snapshot_window_blurred(Fl_Window* window, unsigned factor) {
  const imagecore::ImagePtr drawn = drawn_window(window);
  return blurred_copy(drawn.get(), factor).release();
}

}  // namespace rgbtools
