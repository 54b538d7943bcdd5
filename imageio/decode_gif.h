#pragma once
// GIF files decoded with giflib.

#include <cstddef>
#include <cstdint>

#include "imagecore/image.h"

namespace imageio {

// A new image of a GIF file's first frame on its logical screen (grown to
// hold the frame where the frame reaches past it): RGBA where the frame has
// a transparent colour or leaves part of the screen uncovered (transparent
// there), RGB otherwise. Null for a file giflib refuses or that ends before
// the frame's last row, a frame without a colour table, and a screen of more
// than `max_pixels` pixels.
imagecore::ImagePtr decode_gif(const unsigned char* gif, std::size_t size,
                               std::uint64_t max_pixels);

}  // namespace imageio
