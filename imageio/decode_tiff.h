#pragma once
// TIFF files decoded with libtiff.

#include <cstddef>
#include <cstdint>

#include "imagecore/image.h"
#include "imageio/icc_profile.h"

namespace imageio {

// A new image of a TIFF file's first page, RGBA when it has alpha (stored
// premultiplied or not, returned unpremultiplied), RGB otherwise, 16-bit
// samples rounded to 8 as libtiff rounds them; turned upright as its
// Orientation tag says. `icc` gets the page's ICC profile tag, or is
// emptied. Null for a file libtiff refuses or cannot read to the end of the
// page, and for a page of more than `max_pixels` pixels.
imagecore::ImagePtr decode_tiff(const unsigned char* tiff, std::size_t size,
                                std::uint64_t max_pixels, IccProfile& icc);

}  // namespace imageio
