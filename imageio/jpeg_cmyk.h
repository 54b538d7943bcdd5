#pragma once
// JPEGs of print and scanner workflows, whose samples are CMYK or YCCK: the
// toolkit's JPEG reader refuses them, so they are decoded with libjpeg here.

#include <cstddef>

#include "imagecore/image.h"
#include "imageio/icc_profile.h"

namespace imageio {

// Whether the JPEG's frame holds CMYK or YCCK samples; false for every other
// JPEG and for bytes whose header libjpeg cannot read.
bool is_cmyk_jpeg(const unsigned char* jpeg, std::size_t size);

// A new RGB image from a CMYK or YCCK JPEG; null for any other JPEG and when
// libjpeg reports an error. Samples of a file with Adobe's marker segment are
// taken as inverted (255 is no ink), as Adobe's programs and the encoders
// that follow them write them; those of other files as ink amounts. A CMYK
// profile `icc` converts them to sRGB; without one, or when it is not a CMYK
// profile lcms2 can use, each channel's light is its ink's share left times
// the black ink's.
imagecore::ImagePtr decode_cmyk_jpeg(const unsigned char* jpeg, std::size_t size,
                                     const IccProfile& icc = {});

}  // namespace imageio
