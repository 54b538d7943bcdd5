#pragma once
// Making images: sizes are checked before anything is allocated, and a new
// image wraps an array it does not own (released by rgbtools::discard_image).

#include <cstddef>
#include <cstdint>

class Fl_RGB_Image;

namespace imagecore {

// Largest byte count an image may have: sizes are 32-bit throughout.
constexpr std::uint64_t max_image_bytes = 0xFFFFFFFFull;

// w * h * d as a byte count, or 0 when it is zero or does not fit 32 bits.
std::size_t image_bytes(std::uint64_t w, std::uint64_t h, std::uint64_t d);

// Width, height and depth of an image that has pixels, or false for a null
// image, a null pixel array or a non-positive size.
bool image_shape(const Fl_RGB_Image* img, unsigned& w, unsigned& h, unsigned& d);

// Start of the pixel array (rows packed, top to bottom).
unsigned char* pixels(const Fl_RGB_Image* img);

// A new image of w x h x d on `array` (at least w * h * d bytes, made with
// new[]); the image does not own the array.
Fl_RGB_Image* wrap_array(unsigned char* array, unsigned w, unsigned h, unsigned d);

// A copy of an image's pixels in a new image that owns its array (like the
// toolkit's own copies), or null for an image without pixels or one whose
// byte count does not fit 32 bits.
Fl_RGB_Image* owning_copy(const Fl_RGB_Image* img);

}  // namespace imagecore
