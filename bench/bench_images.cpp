/*
 * Fills benchmark pictures with bytes that depend only on the seed, so every run measures
 * identical input.
 */
#include "bench/bench_images.h"

#include <cstdint>
#include <utility>

namespace bench {

imagecore::ImagePtr noise_image(int w, int h, int d, unsigned seed) {
  const std::size_t bytes = std::size_t(w) * h * d;
  imagecore::PixelArray array = imagecore::new_pixels(bytes);
  std::uint32_t s = seed;
  for (std::size_t i = 0; i < bytes; ++i) {
    // Linear congruential step; only the top byte is kept, as the low bits cycle quickly.
    s = s * 1664525u + 1013904223u;
    array[i] = static_cast<unsigned char>(s >> 24);
  }
  return imagecore::ImagePtr(imagecore::wrap_array(std::move(array), w, h, d));
}

}  // namespace bench
