#pragma once
// The colour profile a JPEG or PNG file embeds, read through a bounds-checked
// cursor: whole and consistent, or not at all.

#include <cstddef>

#include "imageio/icc_profile.h"

namespace imageio {

// The most bytes a PNG's compressed profile may inflate to: a little more
// than the most a JPEG can carry (255 chunks of 65,519 bytes), and far more
// than any real profile needs.
constexpr std::size_t max_inflated_profile_bytes = std::size_t(16) << 20;

// The profile of a JPEG's APP2 ICC_PROFILE chunks, joined in the order of
// their sequence numbers; empty when there is none, when a chunk is missing,
// repeated, numbered out of range or counts a different total, or when a
// segment before the image data is cut short.
IccProfile jpeg_icc_profile(const unsigned char* jpeg, std::size_t size);

// The inflated profile of a PNG's iCCP chunk before its image data; empty
// when there is none, when the chunk's CRC is wrong, or when its stream is
// broken, does not end, or inflates past max_inflated_profile_bytes.
IccProfile png_icc_profile(const unsigned char* png, std::size_t size);

}  // namespace imageio
