/*
 * Drives the FLTK event loop in 10 ms steps until a condition holds or a deadline passes, and
 * reads drawn pixels back into a packed RGB buffer.
 */
#include "tests/support/gui.h"

#include <FL/fl_draw.H>

#include <chrono>

namespace testing_support {

bool wait_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    // The deadline is checked only after done(), so a condition that holds at the last moment
    // still returns true.
    if (std::chrono::steady_clock::now() > deadline) return false;
    Fl::wait(0.01);
  }
  return true;
}

void show_and_wait(Fl_Window* window) {
  window->show();
  // The result is ignored; after five seconds the helper carries on regardless.
  wait_until([window] { return window->shown() && window->visible(); });
  // Let the first expose be handled.
  for (int i = 0; i < 5; ++i) Fl::wait(0.01);
}

std::uint32_t Capture::at(int px, int py) const {
  // Three bytes per pixel in rows of w pixels, so (2, 1) in a 4-wide capture starts at (1 * 4 + 2)
  // * 3 = 18.
  const std::size_t i = (std::size_t(py) * w + px) * 3;
  return (std::uint32_t(rgb[i]) << 16) | (std::uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
}

Capture read_back(int x, int y, int w, int h) {
  Capture c;
  c.x = x, c.y = y, c.w = w, c.h = h;
  c.rgb.resize(std::size_t(w) * h * 3);
  // The final 0 asks for no alpha, matching three bytes per pixel.
  fl_read_image(c.rgb.data(), x, y, w, h, 0);
  return c;
}

}  // namespace testing_support
