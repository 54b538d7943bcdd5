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
// and the buffers are reused from row to row. Parallel bands would need a
// buffer for the whole trace, or a parallel step every few rows, with the
// other threads idle between them; on a busy machine they spend more than
// they save.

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

// Sorts crossings by key: by integer part, equal integer parts in vertex
// order, so the trace is the same on every run. Vertex order along most
// outlines is nearly sorted one way or the other, so a falling list is
// turned round and then sorted by insertion, while that stays cheap.
void sort_crossings(Crossing* first, Crossing* last) {
  const auto by_key = [](const Crossing& a, const Crossing& b) { return a.key < b.key; };
  if (last - first < 2) return;
  if (by_key(last[-1], *first)) std::reverse(first, last);
  constexpr std::ptrdiff_t moves_per_crossing = 4;
  std::ptrdiff_t moves_left = moves_per_crossing * (last - first);
  for (Crossing* next = first + 1; next != last; ++next) {
    if (!by_key(*next, next[-1])) continue;
    const Crossing c = *next;
    Crossing* to = next;
    do {
      *to = to[-1];
      --to;
      --moves_left;
    } while (to != first && by_key(c, to[-1]));
    *to = c;
    if (moves_left < 0) {
      std::sort(first, last, by_key);
      return;
    }
  }
}

// The trace lines of several rows, written out in pieces of at least
// `piece` bytes: one write for many rows instead of one for each.
struct Trace {
  static constexpr std::size_t piece = std::size_t(1) << 16;
  std::vector<char> text;
  std::size_t used = 0;

  // Room for `bytes` more at the end; returns where they go.
  char* room_for(std::size_t bytes) {
    if (text.size() - used < bytes) text.resize(std::max(2 * text.size(), used + bytes));
    return text.data() + used;
  }

  // Also when an allocation fails part way, so that the rows done are traced.
  ~Trace() { flush(); }

  void flush() {
    if (used == 0) return;
    std::fwrite(text.data(), 1, used, stdout);
    used = 0;
  }

  void end_line(char* end) {
    *end = '\n';
    used = static_cast<std::size_t>(end + 1 - text.data());
    if (used >= piece) flush();
  }
};

struct Painter {
  unsigned char* pixels;
  std::size_t w, d;
  const unsigned char* colour_row;
  DecimalPoint point;

  // Sorts row i's crossings, first .. last, adds its line to the trace and
  // paints its spans.
  void row(std::size_t i, Crossing* first, Crossing* last, Trace& trace) const {
    sort_crossings(first, last);

    for (const Crossing* c = first; c != last; ++c) {
      char* p = trace.room_for(fixed_two_room + separator_length);
      p += format_fixed_two(c->x, point.text, point.length, p);
      std::memcpy(p, separator, separator_length);
      trace.used = static_cast<std::size_t>(p + separator_length - trace.text.data());
    }
    trace.end_line(trace.room_for(1));

    unsigned char* const row_pixels = pixels + i * w * d;
    const double right_edge = static_cast<double>(w - 1);
    const auto count = static_cast<std::size_t>(last - first);
    for (std::size_t k = 0; k + 1 < count; k += 2) {
      double a = first[k].x, b = first[k + 1].x;
      if (a >= static_cast<double>(w)) break;
      if (b <= 0) continue;
      if (a < 0) a = 0;
      if (b > right_edge) b = right_edge;
      // Both ends now lie in 0 .. w - 1; the span runs from trunc(a) while x <= b.
      const auto from = static_cast<std::size_t>(a), to = static_cast<std::size_t>(b);
      if (from <= to) paint_span(row_pixels, from, to, d, colour_row);
    }
  }
};

// What an edge's crossing with row y is worked out from:
// x = (y - yj) / dy * dx + xj, with dy = yp - yj and dx = xp - xj.
struct Slope {
  double yj, dy, dx, xj;
};

constexpr std::size_t no_row = SIZE_MAX;

// The edges crossing the current row, in vertex order, carried down the rows
// taken in order from 0. The list changes only on rows where an edge starts
// or where one has ended.
struct ActiveEdges {
  const std::vector<Edge>& edges;
  std::vector<std::uint32_t> by_first_row;  // edge numbers by first row, vertex order within one
  std::size_t starting = 0;                 // next in by_first_row
  std::vector<std::uint32_t> active, still_active;
  std::vector<Slope> slopes;       // of the active edges, in the same order
  std::size_t shared_to = no_row;  // the last row all active edges cross

  explicit ActiveEdges(const std::vector<Edge>& all) : edges(all), by_first_row(all.size()) {
    for (std::size_t e = 0; e < edges.size(); ++e) by_first_row[e] = static_cast<std::uint32_t>(e);
    std::stable_sort(by_first_row.begin(), by_first_row.end(),
                     [this](std::uint32_t a, std::uint32_t b) {
                       return edges[a].first_row < edges[b].first_row;
                     });
  }

  const std::vector<Slope>& at(std::size_t i) {
    const auto starts_here = [&](std::uint32_t e) { return edges[e].first_row == i; };
    const bool starts = starting < by_first_row.size() && starts_here(by_first_row[starting]);
    if (!starts && i <= shared_to) return slopes;
    const auto starting_end = static_cast<std::size_t>(
        std::find_if_not(by_first_row.begin() + starting, by_first_row.end(), starts_here) -
        by_first_row.begin());
    still_active.clear();
    std::copy_if(active.begin(), active.end(), std::back_inserter(still_active),
                 [&](std::uint32_t e) { return edges[e].last_row >= i; });
    active.clear();
    std::merge(still_active.begin(), still_active.end(), by_first_row.begin() + starting,
               by_first_row.begin() + starting_end, std::back_inserter(active));
    starting = starting_end;

    slopes.clear();
    shared_to = no_row;
    for (const std::uint32_t e : active) {
      const Edge& g = edges[e];
      slopes.push_back({g.yj, g.yp - g.yj, g.xp - g.xj, g.xj});
      shared_to = std::min(shared_to, g.last_row);
    }
    return slopes;
  }
};

}  // namespace

void fill_polygon(Fl_RGB_Image* image, const int* vertices, unsigned count, std::uint32_t colour) {
  const auto shape = imagecore::shape_of(image);
  if (!shape || shape->d < 3 || !vertices || count < 3) return;
  const std::size_t w = shape->w, h = shape->h;

  const std::vector<Edge> edges = crossing_edges(vertices, count, h);
  std::vector<unsigned char> colour_row(w * 3);
  for (std::size_t x = 0; x < w; ++x) {
    colour_row[3 * x] = static_cast<unsigned char>(colour >> 8);
    colour_row[3 * x + 1] = static_cast<unsigned char>(colour >> 16);
    colour_row[3 * x + 2] = static_cast<unsigned char>(colour >> 24);
  }
  const Painter painter{imagecore::pixels(image), w, shape->d, colour_row.data(), locale_point()};

  ActiveEdges active(edges);
  std::vector<Crossing> crossings;
  Trace trace;
  for (std::size_t i = 0; i < h; ++i) {
    const double y = static_cast<double>(i);
    crossings.clear();
    for (const Slope& s : active.at(i)) {
      const double x = (y - s.yj) / s.dy * s.dx + s.xj;
      // Integer vertices always give a finite crossing; only finite ones are
      // listed, so that every conversion after this is defined.
      if (!std::isfinite(x)) continue;
      crossings.push_back(crossing_at(x, crossings.size()));
    }
    if (crossings.size() < 2) continue;
    painter.row(i, crossings.data(), crossings.data() + crossings.size(), trace);
  }
  image->uncache();
}

}  // namespace rgbtools
