// Vertical and horizontal two-colour gradients, optionally dithered.

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/gradient_weights.h"
#include "rgbtools/pixel_fill.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

constexpr unsigned min_dither_height = 256;
constexpr float dither_step = 0.0001953125f;  // 1/5120: a draw takes at most 5 % of t x b

struct Colours {
  unsigned char first[4], second[4];  // red, green, blue, alpha
  unsigned depth;
};

Colours colours_of(std::uint32_t c1, std::uint32_t c2) {
  Colours k;
  for (unsigned c = 0; c < 4; ++c) {
    k.first[c] = static_cast<unsigned char>(c1 >> (24 - 8 * c));
    k.second[c] = static_cast<unsigned char>(c2 >> (24 - 8 * c));
  }
  k.depth = k.first[3] != 0 && k.second[3] != 0 ? 4 : 3;
  return k;
}

// Any size is made, sides of 0 included, unless no image could hold it: the
// byte count with a zero side counted as 1 must fit 32 bits, which also keeps
// each side within the image's signed size.
bool fits(unsigned w, unsigned h, unsigned d) {
  return imagecore::image_bytes(std::max(w, 1u), std::max(h, 1u), d) != 0;
}

struct Line {
  unsigned char value[4];  // every pixel of the line before dithering
  float second_share[4];   // t x b, the part dithering takes its share of
};

Line line_of(const Colours& k, std::uint64_t n, std::uint64_t i) {
  const GradientWeights g = gradient_weights(n, i);
  Line line{};
  for (unsigned c = 0; c < k.depth; ++c) {
    // r x a + t x b stays within (-1, 256), so truncation gives a byte.
    const float v = g.first * k.first[c] + g.second * k.second[c];
    line.value[c] = static_cast<unsigned char>(static_cast<int>(v));
    line.second_share[c] = g.second * k.second[c];
  }
  return line;
}

bool dithers(unsigned char dither, unsigned h) { return dither != 0 && h >= min_dither_height; }

// One rand() draw per pixel, in the order the caller fills the pixels, so
// these loops stay on the calling thread.
void dither_pixel(unsigned char* px, const Line& line, unsigned depth) {
  const float p = static_cast<float>(std::rand() % 256) * dither_step;
  for (unsigned c = 0; c < depth; ++c)
    px[c] = static_cast<unsigned char>(line.value[c] - static_cast<int>(line.second_share[c] * p));
}

// Rows top to bottom; dithered pixels left to right along each row.
void fill_vertical(unsigned char* p, unsigned w, unsigned h, const Colours& k,
                   unsigned char dither) {
  const unsigned d = k.depth;
  const std::size_t row = std::size_t(w) * d;
  if (!dithers(dither, h)) {
    imagecore::parallel_for(
        h, [&](std::size_t y) { fill_pixels(p + y * row, w, line_of(k, h, y).value, d); });
    return;
  }
  for (unsigned y = 0; y < h; ++y) {
    const Line line = line_of(k, h, y);
    for (unsigned x = 0; x < w; ++x) dither_pixel(p + y * row + std::size_t(x) * d, line, d);
  }
}

// Columns left to right; dithered pixels top to bottom down each column.
void fill_horizontal(unsigned char* p, unsigned w, unsigned h, const Colours& k,
                     unsigned char dither) {
  const unsigned d = k.depth;
  const std::size_t row = std::size_t(w) * d;
  if (!dithers(dither, h)) {
    imagecore::parallel_for(
        w, [&](std::size_t x) { std::memcpy(p + x * d, line_of(k, w, x).value, d); });
    imagecore::parallel_for(h - 1, [&](std::size_t y) { std::memcpy(p + (y + 1) * row, p, row); });
    return;
  }
  for (unsigned x = 0; x < w; ++x) {
    const Line line = line_of(k, w, x);
    for (unsigned y = 0; y < h; ++y) dither_pixel(p + y * row + std::size_t(x) * d, line, d);
  }
}

using Filler = void (*)(unsigned char*, unsigned, unsigned, const Colours&, unsigned char);

Fl_RGB_Image* gradient(unsigned w, unsigned h, std::uint32_t c1, std::uint32_t c2,
                       unsigned char dither, Filler fill) {
  const Colours k = colours_of(c1, c2);
  if (!fits(w, h, k.depth)) return nullptr;
  imagecore::PixelArray array = imagecore::new_pixels(std::size_t(w) * h * k.depth);
  if (w > 0 && h > 0) fill(array.get(), w, h, k, dither);
  return imagecore::wrap_array(std::move(array), w, h, k.depth);
}

}  // namespace

Fl_RGB_Image* make_vertical_gradient(unsigned w, unsigned h, std::uint32_t top,
                                     std::uint32_t bottom, unsigned char dither) {
  return gradient(w, h, top, bottom, dither, fill_vertical);
}

Fl_RGB_Image* make_horizontal_gradient(unsigned w, unsigned h, std::uint32_t left,
                                       std::uint32_t right, unsigned char dither) {
  return gradient(w, h, left, right, dither, fill_horizontal);
}

}  // namespace rgbtools
