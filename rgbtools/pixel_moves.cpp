#include "rgbtools/pixel_moves.h"

#include "imagecore/simd.h"

namespace rgbtools {

namespace {

typedef unsigned char v16u8 __attribute__((vector_size(16)));

constexpr std::size_t rgb = 3;
constexpr std::size_t group = 5;  // RGB pixels in one 16-byte vector, with a byte to spare

[[gnu::always_inline]] inline void reverse_rgb(unsigned char* dst, const unsigned char* src,
                                               std::size_t w) {
  std::size_t x = 0;
  // Each step reads the byte before its five source pixels and writes a
  // spare byte after its five destination pixels, which the next step
  // overwrites; stopping a pixel early keeps both inside the rows.
  for (; x + group + 1 <= w; x += group) {
    v16u8 v;
    std::memcpy(&v, src + (w - group - x) * rgb - 1, sizeof v);
    // Byte i of five reversed pixels is byte 1 + (4 - i / 3) * 3 + i % 3 of
    // the 16 bytes that end with the five source pixels; byte 15 is spare.
    v = __builtin_shufflevector(v, v, 13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, 0);
    std::memcpy(dst + x * rgb, &v, sizeof v);
  }
  for (; x < w; ++x) std::memcpy(dst + x * rgb, src + (w - 1 - x) * rgb, rgb);
}

void reverse_rgb_plain(unsigned char* dst, const unsigned char* src, std::size_t w) {
  reverse_rgb(dst, src, w);
}

QUILLMERE_AVX2 void reverse_rgb_avx2(unsigned char* dst, const unsigned char* src, std::size_t w) {
  reverse_rgb(dst, src, w);
}

}  // namespace

void reversed_rgb_row(unsigned char* dst, const unsigned char* src, std::size_t w) {
  if (imagecore::use_avx2())
    reverse_rgb_avx2(dst, src, w);
  else
    reverse_rgb_plain(dst, src, w);
}

}  // namespace rgbtools
