#pragma once
// The box average behind rgbtools::box_average and the detail enhancement,
// on storage held by an owning pointer.

#include "imagecore/image.h"

namespace rgbtools {

// The box average of a packed w x h x d buffer whose byte count `bytes` has
// been checked; see rgbtools::box_average.
imagecore::PixelArray box_average_of(const unsigned char* pixels, unsigned w, unsigned h,
                                     unsigned d, std::size_t bytes, unsigned size);

}  // namespace rgbtools
