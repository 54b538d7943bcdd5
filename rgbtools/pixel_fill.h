#pragma once
// Setting a run of pixels to one value, the step the solid and gradient
// makers share.

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace rgbtools {

// Sets `count` pixels of `depth` bytes (at most 4) from `dst` on to `pixel`.
inline void fill_pixels(unsigned char* dst, std::size_t count, const unsigned char* pixel,
                        unsigned depth) {
  // Copies from a small pattern that stays in the first-level cache, so the
  // destination is only written, never read back.
  constexpr std::size_t pattern_pixels = 1024;
  unsigned char pattern[pattern_pixels * 4];
  const std::size_t run = std::min(count, pattern_pixels);
  for (std::size_t i = 0; i < run; ++i) std::memcpy(pattern + i * depth, pixel, depth);
  for (std::size_t done = 0; done < count; done += run)
    std::memcpy(dst + done * depth, pattern, std::min(run, count - done) * depth);
}

}  // namespace rgbtools
