#pragma once
// Helpers for tests that open real toolkit windows on the test display.

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <functional>
#include <vector>

namespace testing_support {

// Runs the event loop until `done` holds or about five seconds have passed;
// returns whether it holds.
bool wait_until(const std::function<bool()>& done);

// Shows the window and waits until the toolkit has drawn it once.
void show_and_wait(Fl_Window* window);

// Pixels read back from the surface being drawn (RGB, rows top to bottom).
struct Capture {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  bool empty() const { return rgb.empty(); }
  // Red, green and blue of the pixel at (px, py) in capture coordinates,
  // packed as 0xRRGGBB.
  std::uint32_t at(int px, int py) const;
};

Capture read_back(int x, int y, int w, int h);

}  // namespace testing_support
