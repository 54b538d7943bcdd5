#pragma once
// Decoding a picture file's bytes with the decoder its kind names.

#include <cstdint>

#include "imagecore/image.h"
#include "imageio/picture_limits.h"
#include "imageio/read_image_file.h"

namespace imageio {

// The picture in a file as read_image_file reads it: RGB or RGBA in sRGB (a
// JPEG's or PNG's embedded profile is converted from, perceptual intent; a
// grey picture's, an sRGB or an unusable one is ignored), grey pictures
// widened to those, a JPEG's (CMYK ones included) turned upright as its Exif
// orientation says. Null when the header declares more than
// `max_pixels` (at most max_picture_pixels; a lower limit is for fuzzing),
// when the decoder refuses the bytes (the decoders are held to max_pixels'
// RGBA bytes too) or when the picture has more pixels than that. The caller owns the image. Throws
// std::bad_alloc when there is no memory for the picture.
imagecore::ImagePtr decode_image(const ImageFile& file,
                                 std::uint64_t max_pixels = max_picture_pixels);

}  // namespace imageio
