#pragma once
// Decoding a picture file's bytes with the decoder its kind names.

#include <cstdint>

#include "imagecore/image.h"
#include "imageio/picture_limits.h"
#include "imageio/read_image_file.h"

namespace imageio {

// The picture in a file as read_image_file reads it: RGB or RGBA in sRGB (an
// embedded RGB profile is converted from, perceptual intent, and a CMYK
// JPEG's CMYK one; an sRGB, a grey or an unusable profile is ignored), grey
// pictures widened to those, a JPEG's (CMYK ones included) turned upright as
// its Exif orientation says, a WebP's as its Exif chunk says, a TIFF's as its
// Orientation tag says and a HEIF file's as its transforms say; the first
// frame or page of an animation or a multi-page file. Null when the header declares more than
// `max_pixels` (at most max_picture_pixels; a lower limit is for fuzzing),
// when the decoder refuses the bytes (the decoders are held to max_pixels'
// RGBA bytes too) or when the picture has more pixels than that. The caller owns the image. Throws
// std::bad_alloc when there is no memory for the picture.
imagecore::ImagePtr decode_image(const ImageFile& file,
                                 std::uint64_t max_pixels = max_picture_pixels);

}  // namespace imageio
