#pragma once
// The Exif orientation of a JPEG file or an Exif block: how the stored
// picture must be mirrored and turned to be seen as it was taken.

#include <cstddef>

namespace imageio {

// Exif orientation values 1 to 8; 1 is a picture stored the right way up.
constexpr int exif_upright = 1;

// The orientation tag of the first Exif segment (APP1) before the JPEG's
// image data, 1 to 8. Files without one, and unreadable, cut or
// out-of-range tags, give exif_upright. Reads only bytes [0, size).
int exif_orientation(const unsigned char* jpeg, std::size_t size);

// The orientation tag in the first directory of an Exif block's TIFF
// structure (the bytes after "Exif\0\0"), 1 to 8; exif_upright as above.
int exif_block_orientation(const unsigned char* tiff, std::size_t size);

}  // namespace imageio
