#pragma once
// Pictures the benchmarks work on.

#include "imagecore/image.h"

namespace bench {

// A w x h x d image of fixed pseudo-random bytes.
imagecore::ImagePtr noise_image(int w, int h, int d, unsigned seed = 12345);

}  // namespace bench
