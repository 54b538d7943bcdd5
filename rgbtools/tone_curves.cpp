// Point operations through a 256-entry table, and inversion.

#include <FL/Fl_RGB_Image.H>

#include <cmath>
#include <cstring>
#include <utility>

#include "imagecore/image.h"
#include "imagecore/parallel.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

using Table = unsigned char[256];

// min(v, 255) then max(., 0); a value that is not a number counts as above
// 255, so every entry is a defined byte whatever the parameter.
double clamp_byte(double v) {
  // A value below 0 takes the second step, as -3 does: -3 becomes 0, while 300 is held at 255 by
  // the first.
  v = v < 255.0 ? v : 255.0;
  return v > 0.0 ? v : 0.0;
}

// Halves round up, as 127.5 becomes 128; callers pass values already within [0, 255], so the cast
// keeps the value.
unsigned char rounded(double v) { return static_cast<unsigned char>(std::floor(v + 0.5)); }

void brightness_table(double x, Table table) {
  // The factor is (x + 100) / 100, so x = 0 leaves every byte as it is. With x = 50, entry 100
  // becomes 150 and entry 200 (300) clamps to 255.
  const double f = (x + 100) * 0.01;
  for (int i = 0; i < 256; ++i) table[i] = rounded(clamp_byte(i * f));
}

void contrast_table(double x, Table table) {
  // Distances from 128 are scaled, so 128 stays fixed. With x = 100 the factor is 2: entry 0 goes
  // to -128 and clamps to 0, and entry 200 goes to 272 and clamps to 255.
  const double f = (x + 100) * 0.01;
  for (int i = 0; i < 256; ++i) table[i] = rounded(clamp_byte((i - 128) * f + 128));
}

void gamma_table(double g, Table table) {
  const double e = 1.0 / g;
  // With k, each entry is 255 * (i / 255)^(1/g). For g = 2 and i = 64 that is 8 * 15.97, about
  // 127.7, which rounds to 128.
  const double k = std::pow(255.0, -e) * 255.0;
  for (int i = 0; i < 256; ++i) {
    const double v = std::pow(static_cast<double>(i), e) * k;
    table[i] = rounded(v < 255.0 ? v : 255.0);  // no lower clamp; NaN counts as above 255
  }
}

void map_pixels(unsigned char* p, std::size_t count, unsigned depth, const unsigned char* table) {
  imagecore::parallel_blocks(count, [=](std::size_t first, std::size_t last) {
    // Blocks count pixels, so they are scaled by depth to byte indices. Every channel passes
    // through the table, any fourth one included, and blocks write disjoint bytes.
    for (std::size_t i = first * depth; i < last * depth; ++i) p[i] = table[p[i]];
  });
}

Fl_RGB_Image* mapped_copy(const Fl_RGB_Image* image, const unsigned char* table) {
  const auto shape = imagecore::shape_of(image);
  if (!shape) return nullptr;
  imagecore::PixelArray array = imagecore::new_pixels(shape->bytes);
  // The source bytes are copied first and only the copy is mapped, so the source image is
  // unchanged.
  std::memcpy(array.get(), imagecore::pixels(image), shape->bytes);
  map_pixels(array.get(), std::size_t(shape->w) * shape->h, shape->d, table);
  return imagecore::wrap_array(std::move(array), shape->w, shape->h, shape->d);
}

int map_in_place(Fl_RGB_Image* image, const unsigned char* table) {
  const auto shape = imagecore::shape_of(image);
  if (!shape) return 0;
  map_pixels(imagecore::pixels(image), std::size_t(shape->w) * shape->h, shape->d, table);
  // The bytes changed under the image, so any cached drawn form is dropped and the next draw uses
  // the new values.
  image->uncache();
  return 1;
}

// The new-image and in-place forms of an operation whose table is built
// from one parameter, once per call.
template <void (*build)(double, Table)>
Fl_RGB_Image* with_table(const Fl_RGB_Image* image, double parameter) {
  Table table;
  // The table lives on the stack and is rebuilt on every call, so no state is shared between calls
  // or threads.
  build(parameter, table);
  return mapped_copy(image, table);
}

template <void (*build)(double, Table)>
int in_place_with_table(Fl_RGB_Image* image, double parameter) {
  Table table;
  build(parameter, table);
  return map_in_place(image, table);
}

}  // namespace

Fl_RGB_Image* apply_lut(const Fl_RGB_Image* image, const unsigned char* table) {
  // A null table gives null before the image is looked at.
  return table ? mapped_copy(image, table) : nullptr;
}

int apply_lut_inplace(Fl_RGB_Image* image, const unsigned char* table) {
  return table ? map_in_place(image, table) : 0;
}

Fl_RGB_Image* gamma(const Fl_RGB_Image* image, double g) {
  return with_table<gamma_table>(image, g);
}

int gamma_inplace(Fl_RGB_Image* image, double g) {
  return in_place_with_table<gamma_table>(image, g);
}

Fl_RGB_Image* brightness(const Fl_RGB_Image* image, double x) {
  return with_table<brightness_table>(image, x);
}

int brightness_inplace(Fl_RGB_Image* image, double x) {
  return in_place_with_table<brightness_table>(image, x);
}

Fl_RGB_Image* contrast(const Fl_RGB_Image* image, double x) {
  return with_table<contrast_table>(image, x);
}

int contrast_inplace(Fl_RGB_Image* image, double x) {
  return in_place_with_table<contrast_table>(image, x);
}

Fl_RGB_Image* invert(const Fl_RGB_Image* image) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3) return nullptr;
  const unsigned d = shape->d;
  imagecore::PixelArray array = imagecore::new_pixels(shape->bytes);
  const unsigned char* src = imagecore::pixels(image);
  unsigned char* dst = array.get();
  imagecore::parallel_for(std::size_t(shape->w) * shape->h, [=](std::size_t i) {
    const unsigned char* s = src + i * d;
    unsigned char* o = dst + i * d;
    // Only the first three channels are complemented, as 10 becomes 245; any further channel is
    // copied unchanged.
    o[0] = static_cast<unsigned char>(~s[0]);
    o[1] = static_cast<unsigned char>(~s[1]);
    o[2] = static_cast<unsigned char>(~s[2]);
    for (unsigned c = 3; c < d; ++c) o[c] = s[c];
  });
  return imagecore::wrap_array(std::move(array), shape->w, shape->h, d);
}

int invert_inplace(Fl_RGB_Image* image) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3) return 0;
  const unsigned d = shape->d;
  unsigned char* p = imagecore::pixels(image);
  imagecore::parallel_for(std::size_t(shape->w) * shape->h, [=](std::size_t i) {
    unsigned char* o = p + i * d;
    // Only the colour channels are rewritten here, so a fourth channel keeps its bytes without
    // being touched.
    o[0] = static_cast<unsigned char>(~o[0]);
    o[1] = static_cast<unsigned char>(~o[1]);
    o[2] = static_cast<unsigned char>(~o[2]);
  });
  image->uncache();
  return 1;
}

}  // namespace rgbtools
