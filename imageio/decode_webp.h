#pragma once
// WebP files decoded with libwebp.

#include <cstddef>
#include <cstdint>

#include "imagecore/image.h"
#include "imageio/icc_profile.h"

namespace imageio {

// A new image of a WebP file's canvas holding its first frame (the whole
// picture of a still file), RGBA where the frame has alpha or leaves part of
// the canvas uncovered (transparent there), RGB otherwise; turned upright as
// its Exif chunk's orientation says. `icc` gets the ICCP chunk's bytes, or
// is emptied. Null for a file libwebp refuses or cut short, and for a canvas
// of more than `max_pixels` pixels.
imagecore::ImagePtr decode_webp(const unsigned char* webp, std::size_t size,
                                std::uint64_t max_pixels, IccProfile& icc);

}  // namespace imageio
