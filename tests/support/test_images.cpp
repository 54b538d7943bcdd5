/*
 * Builds small test images from explicit bytes, from one repeated set of channel values, or from a
 * seeded linear congruential sequence, and reads their bytes back. Every builder fills a packed
 * w*h*d byte vector and passes it to make_image, which copies it into a new array wrapped by
 * imagecore::wrap_array. bytes_of and at read through imagecore::pixels and assume rows packed at
 * w*d bytes.
 */
#include "tests/support/test_images.h"

#include <algorithm>
#include <utility>

namespace testing_support {

imagecore::ImagePtr make_image(int w, int h, int d, const std::vector<std::uint8_t>& bytes) {
  imagecore::PixelArray array(new unsigned char[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), array.get());
  return imagecore::ImagePtr(imagecore::wrap_array(std::move(array), w, h, d));
}

imagecore::ImagePtr make_uniform(int w, int h, int d, std::initializer_list<int> channels) {
  std::vector<std::uint8_t> bytes(std::size_t(w) * h * d);
  // Byte i takes channels[i % d], so the list must hold at least d values; with d = 3 and {255, 0,
  // 0}, bytes run 255, 0, 0, 255, 0, 0 and so on.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(channels.begin()[i % d]);
  return make_image(w, h, d, bytes);
}

imagecore::ImagePtr make_noise(int w, int h, int d, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(std::size_t(w) * h * d);
  std::uint32_t s = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    s = s * 1664525u + 1013904223u;
    // Only the top 8 bits of the state are kept, because the low bits of a power-of-two-modulus
    // generator repeat with short periods.
    b = std::uint8_t(s >> 24);
  }
  return make_image(w, h, d, bytes);
}

std::vector<std::uint8_t> bytes_of(const Fl_RGB_Image* image) {
  if (!image) return {};
  const std::uint8_t* p = imagecore::pixels(image);
  return std::vector<std::uint8_t>(p, p + std::size_t(image->w()) * image->h() * image->d());
}

int at(const Fl_RGB_Image* image, int x, int y, int c) {
  // The offset is (y * w + x) * d + c; for example, on a 4-wide 3-channel image, pixel (2, 1)
  // channel 0 is byte (4 + 2) * 3 = 18.
  return imagecore::pixels(image)[(std::size_t(y) * image->w() + x) * image->d() + c];
}

}  // namespace testing_support
