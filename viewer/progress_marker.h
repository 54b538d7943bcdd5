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

MarkerGeometry marker_geometry(int x, int y, int w, int h, std::uint32_t min, std::uint32_t max,
                               std::uint32_t value);

}  // namespace viewer_math
