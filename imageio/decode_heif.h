#pragma once
// HEIF files, HEIC and AVIF, decoded with libheif.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "imagecore/image.h"
#include "imageio/icc_profile.h"

namespace imageio {

// The pixels of the primary picture as shown (after its rotation), read from
// the file's boxes without decoding; nullopt when libheif cannot read them.
std::optional<std::uint64_t> heif_declared_pixels(const unsigned char* heif, std::size_t size);

// A new image of a HEIF file's primary picture, rotated and mirrored as the
// file says, RGBA when it has alpha, RGB otherwise (deeper samples reduced
// to 8 bits by libheif). `icc` gets its ICC profile, or is emptied. Null for
// a file libheif refuses or cannot decode, and for a picture of more than
// `max_pixels` pixels.
imagecore::ImagePtr decode_heif(const unsigned char* heif, std::size_t size,
                                std::uint64_t max_pixels, IccProfile& icc);

}  // namespace imageio
