#pragma once
// Where the progress marker and its label go, apart from drawing them.

#include <cstdint>

namespace viewer_math {

struct MarkerGeometry {
  int seg;  // slot width
  int bh;   // bar height
  int mx;   // left edge of the bar and of the label
  int my;   // top edge of the bar
  int ty;   // label baseline
};

// The marker of a widget at (x, y) of w x h showing `value` among the slots
// min .. max: slots at least 2 wide, the bar at least 2 high, and its left
// edge held within +/- 2^29, however far off the widget the value puts it.
MarkerGeometry marker_geometry(int x, int y, int w, int h, std::uint32_t min, std::uint32_t max,
                               std::uint32_t value);

// A rectangle in window coordinates, wide enough for any marker position.
struct Area {
  std::int64_t x, y, w, h;
};

// Whether two rectangles share at least one pixel.
bool areas_meet(const Area& a, const Area& b);

// The bar with its one-pixel frame.
Area bar_area(const MarkerGeometry& g);

// Everything the outlined label may cover: text of the given width, ascent
// and descent drawn at the baseline and one pixel around it.
Area label_area(const MarkerGeometry& g, int text_w, int ascent, int descent);

}  // namespace viewer_math
