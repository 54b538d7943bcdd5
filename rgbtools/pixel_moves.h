#pragma once
// Moving whole pixels for the mirrors and turns. Depths 3 and 4 get copies
// of a size known when compiling; every other depth is moved d bytes at a
// time through the same code.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace rgbtools {

// Calls body with std::integral_constant<unsigned, D>: D is d for depths 3
// and 4, and 0 (the depth known only when running) for any other.
template <class Body>
void by_depth(unsigned d, const Body& body) {
  if (d == 3)
    body(std::integral_constant<unsigned, 3>());
  else if (d == 4)
    body(std::integral_constant<unsigned, 4>());
  else
    body(std::integral_constant<unsigned, 0>());
}

// One pixel of d bytes (D when known, else d) copied from src to dst.
template <unsigned D>
inline void copy_pixel(unsigned char* dst, const unsigned char* src, unsigned d) {
  std::memcpy(dst, src, D ? D : d);
}

// Two pixels of d bytes (D when known, else d) change places.
template <unsigned D>
inline void swap_pixels(unsigned char* a, unsigned char* b, unsigned d) {
  if constexpr (D != 0) {
    unsigned char t[D];
    std::memcpy(t, a, D);
    std::memcpy(a, b, D);
    std::memcpy(b, t, D);
  } else {
    for (unsigned i = 0; i < d; ++i) std::swap(a[i], b[i]);
  }
}

// reversed_row for RGB rows, moving five pixels at a time with one byte
// shuffle.
void reversed_rgb_row(unsigned char* dst, const unsigned char* src, std::size_t w);

// Pixel x of `dst` becomes pixel w - 1 - x of `src` (w pixels of d bytes;
// the rows must not overlap).
template <unsigned D>
inline void reversed_row(unsigned char* dst, const unsigned char* src, std::size_t w, unsigned d) {
  if constexpr (D == 3) return reversed_rgb_row(dst, src, w);
  const std::size_t step = D ? D : d;
  const unsigned char* s = src + (w - 1) * step;
  for (std::size_t x = 0; x < w; ++x, s -= step) copy_pixel<D>(dst + x * step, s, d);
}

// Pixels x and w - 1 - x of one row change places.
template <unsigned D>
inline void reverse_row(unsigned char* row, std::size_t w, unsigned d) {
  const std::size_t step = D ? D : d;
  for (std::size_t x = 0; x < w / 2; ++x)
    swap_pixels<D>(row + x * step, row + (w - 1 - x) * step, d);
}

}  // namespace rgbtools
