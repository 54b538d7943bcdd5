#pragma once
// The blur's two scalings, shared by the blur operations and the blurred
// window snapshot. Internal to rgbtools.

#include "imagecore/image.h"

namespace rgbtools {

// The source shrunk to its size divided by `factor` (bilinear; 0 counts as 1
// and a reduced side of 0 becomes 10) and enlarged back (B-spline); null for
// what the resampling engine rejects.
imagecore::ImagePtr blurred_copy(const Fl_RGB_Image* source, unsigned factor);

}  // namespace rgbtools
