// Even-odd polygon fill, row by row, with a trace of each row's crossings on
// standard output.

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "imagecore/image.h"
#include "rgbtools/fixed_two.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

constexpr char separator[] = ", ";
constexpr std::size_t separator_length = sizeof separator - 1;

// The decimal point printf would write in the current locale.
struct DecimalPoint {
  char text[point_room];
  std::size_t length;
};

DecimalPoint locale_point() {
  DecimalPoint point{{'.'}, 1};
  const char* current = std::localeconv()->decimal_point;
  const std::size_t length = current ? std::strlen(current) : 0;
  if (length > 0 && length <= point_room) {
    std::memcpy(point.text, current, length);
    point.length = length;
  }
  return point;
}

// Each crossing as "%.2f, " writes it, then a newline, in one write. The line
// buffer lives across rows and grows only when a value might not fit.
void write_trace(const std::vector<double>& crossings, const DecimalPoint& point,
                 std::vector<char>& line) {
  constexpr std::size_t value_room = fixed_two_room + separator_length;
  std::size_t used = 0;
  for (const double x : crossings) {
    if (line.size() - used < value_room) line.resize(std::max(2 * line.size(), used + value_room));
    char* p = line.data() + used;
    p += format_fixed_two(x, point.text, point.length, p);
    std::memcpy(p, separator, separator_length);
    used = static_cast<std::size_t>(p + separator_length - line.data());
  }
  if (line.size() == used) line.resize(used + 1);
  line[used++] = '\n';
  std::fwrite(line.data(), 1, used, stdout);
}

}  // namespace

void fill_polygon(Fl_RGB_Image* image, const int* vertices, unsigned count, std::uint32_t colour) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3 || !vertices || count < 3) return;
  const std::size_t w = shape->w, d = shape->d;
  const double right_edge = static_cast<double>(w - 1);
  const unsigned char rgb[3] = {static_cast<unsigned char>(colour >> 8),
                                static_cast<unsigned char>(colour >> 16),
                                static_cast<unsigned char>(colour >> 24)};
  const DecimalPoint point = locale_point();
  unsigned char* const pixels = imagecore::pixels(image);

  std::vector<double> crossings;
  std::vector<char> line;
  for (std::size_t i = 0; i < shape->h; ++i) {
    const double row = static_cast<double>(i);
    crossings.clear();
    for (std::size_t j = 0; j < count; ++j) {
      const std::size_t p = j == 0 ? count - 1 : j - 1;
      const double xj = vertices[2 * j], yj = vertices[2 * j + 1];
      const double xp = vertices[2 * p], yp = vertices[2 * p + 1];
      // A vertex on the row counts as below it, so a horizontal edge never
      // crosses and every crossing edge has yp != yj.
      if ((yp < row) == (yj < row)) continue;
      const double x = (row - yj) / (yp - yj) * (xp - xj) + xj;
      // Integer vertices always give a finite crossing; the list holds only
      // finite values, so that every conversion below is defined.
      if (!std::isfinite(x)) continue;
      crossings.push_back(x);
    }
    if (crossings.size() < 2) continue;
    // Stable, so crossings with equal integer parts stay in vertex order and
    // the trace is the same on every run.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](double a, double b) { return std::trunc(a) < std::trunc(b); });
    write_trace(crossings, point, line);

    unsigned char* const row_pixels = pixels + i * w * d;
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      double a = crossings[k], b = crossings[k + 1];
      if (a >= static_cast<double>(w)) break;
      if (b <= 0) continue;
      if (a < 0) a = 0;
      if (b > right_edge) b = right_edge;
      // Both ends now lie in 0 .. w - 1.
      const auto first = static_cast<std::size_t>(a), last = static_cast<std::size_t>(b);
      for (std::size_t x = first; x <= last; ++x) {
        unsigned char* px = row_pixels + x * d;
        px[0] = rgb[0];
        px[1] = rgb[1];
        px[2] = rgb[2];
      }
    }
  }
  image->uncache();
}

}  // namespace rgbtools
