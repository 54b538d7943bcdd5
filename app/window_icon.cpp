#include "app/window_icon.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>

#include <cstddef>

// Made at build time from the icon the package installs.
extern const unsigned char window_icon_png[];
extern const std::size_t window_icon_png_size;

void set_window_icon() {
  const Fl_PNG_Image icon(nullptr, window_icon_png, int(window_icon_png_size));
  // The toolkit keeps a copy of its own.
  if (icon.w() > 0) Fl_Window::default_icon(&icon);
}
