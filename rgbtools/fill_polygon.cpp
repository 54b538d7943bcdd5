// Even-odd polygon fill, row by row, with a trace of each row's crossings on
// standard output.
//
// A row's crossings come from the edges with exactly one end above it, taken
// in vertex order. Rather than test every edge on every row, the edges are
// listed once with the rows they cross, and the list of edges crossing the
// current row is carried from row to row in vertex order, so each row meets
// the same crossings in the same order as a pass over all vertices would.
//
// The rows run on the calling thread: the trace must come out row by row,
// and the per-row buffers stay small and are reused, where parallel bands
// would need either a buffer for the whole trace or a barrier every few rows.

#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "imagecore/image.h"
#include "rgbtools/fixed_two.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

constexpr char separator[] = ", ";
constexpr std::size_t separator_length = sizeof separator - 1;

// An edge from vertex j back to the vertex before it, with the rows it
// crosses: those with one end above the row and one on or below it.
struct Edge {
  double xj, yj, xp, yp;
  std::size_t first_row, last_row;
};

// The edges that cross at least one image row, in vertex order. A horizontal
// edge crosses none.
std::vector<Edge> crossing_edges(const int* vertices, std::size_t count, std::size_t h) {
  std::vector<Edge> edges;
  for (std::size_t j = 0; j < count; ++j) {
    const std::size_t p = j == 0 ? count - 1 : j - 1;
    const std::int64_t yj = vertices[2 * j + 1], yp = vertices[2 * p + 1];
    const std::int64_t first = std::max<std::int64_t>(std::min(yj, yp) + 1, 0);
    const std::int64_t last = std::min<std::int64_t>(std::max(yj, yp), std::int64_t(h) - 1);
    if (first > last) continue;
    edges.push_back({double(vertices[2 * j]), double(yj), double(vertices[2 * p]), double(yp),
                     std::size_t(first), std::size_t(last)});
  }
  return edges;
}

// A crossing with its integer part and its place in the row's vertex-ordered
// list, packed into one key that orders by both. A crossing divides the
// row's distance from one end by the edge's height, a fraction from 0 to 1,
// so it lies between the edge's end columns, each an int, and so does its
// integer part: offset by 2^31, that fits the key's upper 32 bits.
struct Crossing {
  std::uint64_t key;
  double x;
};

constexpr std::int64_t column_offset = std::int64_t(1) << 31;

Crossing crossing_at(double x, std::size_t place) {
  const auto column = static_cast<std::uint64_t>(static_cast<std::int64_t>(x) + column_offset);
  return {column << 32 | static_cast<std::uint32_t>(place), x};
}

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

// Sets bytes 0..2 of pixels first..last of a row: whole spans copied from a
// row of the colour where the pixels have no alpha between them.
void paint_span(unsigned char* row, std::size_t first, std::size_t last, std::size_t d,
                const unsigned char* colour_row) {
  if (d == 3) {
    std::memcpy(row + first * 3, colour_row, (last - first + 1) * 3);
    return;
  }
  for (std::size_t x = first; x <= last; ++x) std::memcpy(row + x * d, colour_row, 3);
}

// A growing buffer for one row's trace line: `used` bytes of `text`.
struct Line {
  std::vector<char> text;
  std::size_t used = 0;

  char* room_for(std::size_t bytes) {
    if (text.size() - used < bytes) text.resize(std::max(2 * text.size(), used + bytes));
    return text.data() + used;
  }
};

struct Painter {
  unsigned char* pixels;
  std::size_t w, d;
  const unsigned char* colour_row;
  DecimalPoint point;

  // Sorts row i's crossings, writes its trace line and paints its spans.
  void row(std::size_t i, std::vector<Crossing>& crossings, Line& line) const {
    // By integer part, crossings with equal integer parts in vertex order, so
    // the trace is the same on every run.
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.key < b.key; });

    line.used = 0;
    for (const Crossing& c : crossings) {
      char* p = line.room_for(fixed_two_room + separator_length);
      p += format_fixed_two(c.x, point.text, point.length, p);
      std::memcpy(p, separator, separator_length);
      line.used = static_cast<std::size_t>(p + separator_length - line.text.data());
    }
    *line.room_for(1) = '\n';
    std::fwrite(line.text.data(), 1, line.used + 1, stdout);

    unsigned char* const row_pixels = pixels + i * w * d;
    const double right_edge = static_cast<double>(w - 1);
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      double a = crossings[k].x, b = crossings[k + 1].x;
      if (a >= static_cast<double>(w)) break;
      if (b <= 0) continue;
      if (a < 0) a = 0;
      if (b > right_edge) b = right_edge;
      // Both ends now lie in 0 .. w - 1; the span runs from trunc(a) while x <= b.
      const auto first = static_cast<std::size_t>(a), last = static_cast<std::size_t>(b);
      if (first <= last) paint_span(row_pixels, first, last, d, colour_row);
    }
  }
};

}  // namespace

void fill_polygon(Fl_RGB_Image* image, const int* vertices, unsigned count, std::uint32_t colour) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3 || !vertices || count < 3) return;
  const std::size_t w = shape->w, h = shape->h;

  const std::vector<Edge> edges = crossing_edges(vertices, count, h);
  // Edge numbers by the row they start crossing on, vertex order within one.
  std::vector<std::uint32_t> by_first_row(edges.size());
  for (std::size_t e = 0; e < edges.size(); ++e) by_first_row[e] = static_cast<std::uint32_t>(e);
  std::stable_sort(by_first_row.begin(), by_first_row.end(),
                   [&edges](std::uint32_t a, std::uint32_t b) {
                     return edges[a].first_row < edges[b].first_row;
                   });
  std::vector<unsigned char> colour_row(w * 3);
  for (std::size_t x = 0; x < w; ++x) {
    colour_row[3 * x] = static_cast<unsigned char>(colour >> 8);
    colour_row[3 * x + 1] = static_cast<unsigned char>(colour >> 16);
    colour_row[3 * x + 2] = static_cast<unsigned char>(colour >> 24);
  }
  const Painter painter{imagecore::pixels(image), w, shape->d, colour_row.data(), locale_point()};

  std::vector<std::uint32_t> active, still_active;  // edges crossing row i, in vertex order
  std::size_t starting = 0;                         // next in by_first_row
  std::vector<Crossing> crossings;
  Line line;
  for (std::size_t i = 0; i < h; ++i) {
    const auto starting_end = static_cast<std::size_t>(
        std::find_if(by_first_row.begin() + starting, by_first_row.end(),
                     [&](std::uint32_t e) { return edges[e].first_row != i; }) -
        by_first_row.begin());
    still_active.clear();
    std::copy_if(active.begin(), active.end(), std::back_inserter(still_active),
                 [&](std::uint32_t e) { return edges[e].last_row >= i; });
    active.clear();
    std::merge(still_active.begin(), still_active.end(), by_first_row.begin() + starting,
               by_first_row.begin() + starting_end, std::back_inserter(active));
    starting = starting_end;

    const double y = static_cast<double>(i);
    crossings.clear();
    for (const std::uint32_t e : active) {
      const Edge& g = edges[e];
      const double x = (y - g.yj) / (g.yp - g.yj) * (g.xp - g.xj) + g.xj;
      // Integer vertices always give a finite crossing; only finite ones are
      // listed, so that every conversion after this is defined.
      if (!std::isfinite(x)) continue;
      crossings.push_back(crossing_at(x, crossings.size()));
    }
    if (crossings.size() >= 2) painter.row(i, crossings, line);
  }
  image->uncache();
}

}  // namespace rgbtools
