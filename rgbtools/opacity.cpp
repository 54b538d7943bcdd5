// Opacity: RGBA copies with scaled or replaced alpha, and scaling in place.

#include <FL/Fl_RGB_Image.H>

#include <cstdint>
#include <cstring>
#include <utility>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "imagecore/simd.h"
#include "rgbtools/alpha_scale.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

constexpr unsigned char opaque = 255;

typedef unsigned char v16u8 __attribute__((vector_size(16)));

// n RGB pixels become RGBA pixels with one alpha byte for all.
[[gnu::always_inline]] inline void rgb_with_alpha(unsigned char* dst, const unsigned char* src,
                                                  std::size_t n, unsigned char alpha) {
  const v16u8 alphas = {0, 0, 0, alpha, 0, 0, 0, alpha, 0, 0, 0, alpha, 0, 0, 0, alpha};
  const v16u8 colours = {255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0};
  std::size_t i = 0;
  // Four pixels a step from a 16-byte read of their 12 bytes: stopping while
  // six pixels remain keeps the read inside the source.
  for (; i + 6 <= n; i += 4) {
    v16u8 v;
    std::memcpy(&v, src + i * 3, sizeof v);
    v = __builtin_shufflevector(v, v, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
    v = (v & colours) | alphas;
    std::memcpy(dst + i * 4, &v, sizeof v);
  }
  for (; i < n; ++i) {
    std::memcpy(dst + i * 4, src + i * 3, 3);
    dst[i * 4 + 3] = alpha;
  }
}

void rgb_with_alpha_plain(unsigned char* dst, const unsigned char* src, std::size_t n,
                          unsigned char alpha) {
  rgb_with_alpha(dst, src, n, alpha);
}

QUILLMERE_AVX2 void rgb_with_alpha_avx2(unsigned char* dst, const unsigned char* src, std::size_t n,
                                        unsigned char alpha) {
  rgb_with_alpha(dst, src, n, alpha);
}

// A new RGBA copy of an RGB or RGBA image whose alpha byte i is
// alpha(i, a), a being the image's own alpha (opaque for RGB); `same_alpha`
// says alpha does not look at i, so an RGB image's pixels all get one alpha.
// Null for the images these operations reject, and for a copy too large for
// an image.
template <bool same_alpha, class Alpha>
Fl_RGB_Image* rgba_copy(const Fl_RGB_Image* image, const Alpha& alpha) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || !colour_depth(shape->d)) return nullptr;
  const std::size_t bytes = imagecore::image_bytes(shape->w, shape->h, 4);
  if (bytes == 0) return nullptr;
  imagecore::PixelArray array = imagecore::new_pixels(bytes);
  const unsigned char* src = imagecore::pixels(image);
  unsigned char* dst = array.get();
  const std::size_t count = std::size_t(shape->w) * shape->h;
  if (shape->d == 4) {
    imagecore::parallel_blocks(count, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        const unsigned char* s = src + i * 4;
        unsigned char* o = dst + i * 4;
        o[0] = s[0];
        o[1] = s[1];
        o[2] = s[2];
        o[3] = alpha(i, s[3]);
      }
    });
  } else if constexpr (same_alpha) {
    const unsigned char a = alpha(0, opaque);
    const auto copy = imagecore::use_avx2() ? rgb_with_alpha_avx2 : rgb_with_alpha_plain;
    imagecore::parallel_blocks(count, [&](std::size_t first, std::size_t last) {
      copy(dst + first * 4, src + first * 3, last - first, a);
    });
  } else {
    imagecore::parallel_blocks(count, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        const unsigned char* s = src + i * 3;
        unsigned char* o = dst + i * 4;
        o[0] = s[0];
        o[1] = s[1];
        o[2] = s[2];
        o[3] = alpha(i, opaque);
      }
    });
  }
  return imagecore::wrap_array(std::move(array), shape->w, shape->h, 4);
}

}  // namespace

Fl_RGB_Image* with_opacity(const Fl_RGB_Image* image, float factor) {
  const ScaleTable scale = scale_table(factor);
  return rgba_copy<true>(image, [&scale](std::size_t, unsigned char a) { return scale[a]; });
}

Fl_RGB_Image* with_alpha_map(const Fl_RGB_Image* image, const unsigned char* map, int count) {
  const auto shape = imagecore::shape_of(image);
  // Compared in 64 bits, so w x h never wraps and a negative count never
  // matches.
  const bool use_map =
      map && shape && count >= 0 && std::uint64_t(count) == std::uint64_t(shape->w) * shape->h;
  if (use_map)
    return rgba_copy<false>(image, [map](std::size_t i, unsigned char) { return map[i]; });
  return rgba_copy<true>(image, [](std::size_t, unsigned char a) { return a; });
}

void opacity_inplace(Fl_RGB_Image* image, float factor) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || !colour_depth(shape->d)) return;
  const ScaleTable scale = scale_table(factor);
  unsigned char* p = imagecore::pixels(image);
  const std::size_t count = std::size_t(shape->w) * shape->h;
  if (shape->d == 4) {
    imagecore::parallel_blocks(count, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) p[i * 4 + 3] = scale[p[i * 4 + 3]];
    });
  } else {
    // Every byte of an RGB image is a colour byte: darkening toward black.
    imagecore::parallel_blocks(count * 3, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) p[i] = scale[p[i]];
    });
  }
}

}  // namespace rgbtools
