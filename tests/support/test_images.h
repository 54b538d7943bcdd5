#pragma once
// Small helpers for building and inspecting images in tests.

#include <FL/Fl_RGB_Image.H>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "imagecore/image.h"

namespace testing_support {

// A new image (not owning its array, like the toolkit's own) holding `bytes`.
imagecore::ImagePtr make_image(int w, int h, int d, const std::vector<std::uint8_t>& bytes);

// A new w x h x d image with every pixel set to the given channel values.
imagecore::ImagePtr make_uniform(int w, int h, int d, std::initializer_list<int> channels);

// A new image filled from a fixed pseudo-random sequence.
imagecore::ImagePtr make_noise(int w, int h, int d, std::uint32_t seed);

// The pixel bytes of an image; none for no image, so that a missing result
// fails the comparison it stands in.
std::vector<std::uint8_t> bytes_of(const Fl_RGB_Image* image);

// Channel c of pixel (x, y).
int at(const Fl_RGB_Image* image, int x, int y, int c);

}  // namespace testing_support
