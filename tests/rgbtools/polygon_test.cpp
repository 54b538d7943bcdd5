// The polygon fill: the hand-worked cases, and pixels and trace against a
// slow, literal reading of the fill rule that formats with printf itself,
// over random and hostile polygons, odd sizes and both depths.

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/counting_image.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using imagecore::ImagePtr;
using testing_support::at;
using testing_support::bytes_of;
using testing_support::make_image;
using testing_support::make_noise;
using testing_support::make_uniform;

using rgbtools::line_colour;

// Each word packs blue, green and red into its top three bytes and opacity into the low byte, so
// red is 0x0000FF00 and white 0xFFFFFF00; the fill writes only the three colour bytes.
constexpr std::uint32_t red = line_colour(255, 0, 0, 0), white = line_colour(255, 255, 255, 0);

// Everything written to standard output while it lives; text() ends the
// capture and returns what was written.
class StdoutCapture {
 public:
  // Redirects the descriptor, not just the stdio stream, so printf from the library lands in the
  // temporary file; the flush first sends anything already buffered to the real output instead.
  StdoutCapture() : file_(std::tmpfile()) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(fileno(file_), STDOUT_FILENO);
  }
  // restore() does nothing on a second call, so a capture already ended by text() is only closed
  // here.
  ~StdoutCapture() {
    restore();
    std::fclose(file_);
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores first, which flushes stdout, so every byte printed is in the file before it is
  // rewound and read in 64 KiB pieces.
  std::string text() {
    restore();
    std::string out;
    std::rewind(file_);
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) out.append(chunk, n);
    return out;
  }

 private:
  // A negative saved_ marks the capture as already ended; flushing before dup2 keeps buffered text
  // from reaching the terminal.
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }

  std::FILE* file_;
  int saved_ = -1;
};

struct Filled {
  Bytes pixels;
  std::string trace;
};

// The trace is taken before bytes_of reads the pixels, and the capture spans only this one
// fill_polygon call.
Filled fill(Fl_RGB_Image* image, const std::vector<int>& vertices, unsigned count,
            std::uint32_t colour) {
  StdoutCapture capture;
  rgbtools::fill_polygon(image, vertices.data(), count, colour);
  std::string trace = capture.text();
  return {bytes_of(image), trace};
}

// The rule as written, row by row; crossings with equal integer parts keep
// the order their edges come in.
Filled reference_fill(Bytes pixels, int w, int h, int d, const std::vector<int>& v,
                      std::uint32_t colour) {
  // Pairs of ints are vertices; an odd last int is ignored.
  const std::size_t count = v.size() / 2;
  std::string trace;
  std::vector<double> xs;
  for (int i = 0; i < h; ++i) {
    xs.clear();
    for (std::size_t j = 0; j < count; ++j) {
      // The previous vertex of vertex 0 is the last one, so the polygon is closed by that edge.
      const std::size_t p = j == 0 ? count - 1 : j - 1;
      const double xj = v[2 * j], yj = v[2 * j + 1], xp = v[2 * p], yp = v[2 * p + 1];
      // An edge counts for row i only when exactly one end lies above it, so horizontal edges
      // never add a crossing. For the square {0,0,10,0,10,10,0,10}, row 0 gets none, and each of
      // rows 1 to 10 gets x = 0 and then x = 10.
      if ((yp < i) != (yj < i)) xs.push_back((i - yj) / (yp - yj) * (xp - xj) + xj);
    }
    if (xs.empty()) continue;
    // Crossings compare only by their integer part, so 5.5 and 5.0 stay in edge order rather than
    // being swapped.
    std::stable_sort(xs.begin(), xs.end(),
                     [](double a, double b) { return std::trunc(a) < std::trunc(b); });
    // Each crossing prints as "%.2f, ", and a newline ends each row that had any; rows without
    // crossings print nothing at all.
    for (double x : xs) {
      char text[400];
      std::snprintf(text, sizeof text, "%.2f, ", x);
      trace += text;
    }
    trace += "\n";
    // Crossings are taken in pairs in sorted order; an odd last one is dropped.
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      double a = xs[k], b = xs[k + 1];
      // Later pairs start at an integer part at least as large, so once a reaches the width none
      // can land in the row.
      if (a >= w) break;
      // A span ending at or before 0 is skipped, so a span such as -10 to 0 leaves column 0 alone.
      if (b <= 0) continue;
      if (a < 0) a = 0;
      if (b > w - 1) b = w - 1;
      // Fills columns trunc(a) through the largest integer not above b, both ends included: the
      // square's span 0 to 10 fills 11 columns, and 10 rows give 110 pixels.
      for (int x = int(std::trunc(a)); x <= b; ++x)
        for (int c = 0; c < 3; ++c)
          pixels[(std::size_t(i) * w + x) * d + c] = std::uint8_t(colour >> (8 * (c + 1)));
    }
  }
  return {pixels, trace};
}

// Noise seeded by the size; the reference works on a copy of the bytes taken before the real fill
// changes them.
void expect_as_reference(int w, int h, int d, const std::vector<int>& v, std::uint32_t colour) {
  ImagePtr img(make_noise(w, h, d, w * 3 + h));
  const Filled expected = reference_fill(bytes_of(img.get()), w, h, d, v, colour);
  const Filled got = fill(img.get(), v, unsigned(v.size() / 2), colour);
  EXPECT_EQ(got.pixels, expected.pixels);
  EXPECT_EQ(got.trace, expected.trace);
}

// The square covers rows 1 to 10 and columns 0 to 10; row 0 has no crossing because no vertex lies
// above it.
TEST(FillPolygon, TheSquare) {
  ImagePtr img(make_uniform(20, 20, 3, {1, 2, 3}));
  const std::vector<int> square = {0, 0, 10, 0, 10, 10, 0, 10};
  const Filled got = fill(img.get(), square, 4, red);
  std::string expected_trace;
  for (int row = 1; row <= 10; ++row) expected_trace += "0.00, 10.00, \n";
  EXPECT_EQ(got.trace, expected_trace);
  int filled = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = y >= 1 && y <= 10 && x <= 10;
      filled += inside;
      EXPECT_EQ(at(img.get(), x, y, 0), inside ? 255 : 1) << x << "," << y;
      EXPECT_EQ(at(img.get(), x, y, 1), inside ? 0 : 2) << x << "," << y;
    }
  EXPECT_EQ(filled, 110);

  ImagePtr untouched(make_uniform(20, 20, 3, {1, 2, 3}));
  // With only two vertices both edges are horizontal, so no row has a crossing and nothing is
  // printed or painted.
  const Filled nothing = fill(untouched.get(), square, 2, red);
  EXPECT_EQ(nothing.trace, "");
  EXPECT_EQ(nothing.pixels, bytes_of(make_uniform(20, 20, 3, {1, 2, 3}).get()));
}

// Vertices on rows 1 and 3 give crossings on rows 2 and 3 only; each span -50 to 500 is clipped to
// columns 0 to 99, and the alpha byte 33 is never written.
TEST(FillPolygon, SpansAreClippedToTheRow) {
  ImagePtr img(make_uniform(100, 4, 4, {0, 0, 0, 33}));
  const Filled got = fill(img.get(), {-50, 1, 500, 1, 500, 3, -50, 3}, 4, white);
  EXPECT_EQ(got.trace, "-50.00, 500.00, \n-50.00, 500.00, \n");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 100; ++x) {
      EXPECT_EQ(at(img.get(), x, y, 2), y >= 2 ? 255 : 0) << x << "," << y;
      EXPECT_EQ(at(img.get(), x, y, 3), 33);
    }

  // A span whose right end is 0 is skipped: column 0 keeps its colour.
  ImagePtr left(make_uniform(5, 5, 3, {7, 7, 7}));
  // Rows 1 to 4 each get the pair -10, 0, and every pair is skipped, so all 75 bytes stay 7.
  const Filled edge = fill(left.get(), {-10, 0, 0, 0, 0, 4, -10, 4}, 4, white);
  EXPECT_EQ(edge.trace, "-10.00, 0.00, \n-10.00, 0.00, \n-10.00, 0.00, \n-10.00, 0.00, \n");
  EXPECT_EQ(edge.pixels, Bytes(75, 7));
}

// On a 4-deep image the first three bytes take red, green and blue, and the fourth keeps its 9
// whatever opacity the word carries.
TEST(FillPolygon, ColourBytesAndIgnoredOpacity) {
  const std::uint8_t colours[][4] = {
      {255, 0, 0, 0}, {255, 0, 0, 255}, {255, 255, 255, 0}, {0x11, 0x22, 0x33, 0x7F}};
  for (const auto& c : colours) {
    SCOPED_TRACE(::testing::Message()
                 << int(c[0]) << " " << int(c[1]) << " " << int(c[2]) << " " << int(c[3]));
    ImagePtr img(make_uniform(3, 3, 4, {9, 9, 9, 9}));
    fill(img.get(), {0, 0, 3, 0, 3, 3, 0, 3}, 4, line_colour(c[0], c[1], c[2], c[3]));
    EXPECT_EQ(at(img.get(), 1, 1, 0), int(c[0]));
    EXPECT_EQ(at(img.get(), 1, 1, 1), int(c[1]));
    EXPECT_EQ(at(img.get(), 1, 1, 2), int(c[2]));
    EXPECT_EQ(at(img.get(), 1, 1, 3), 9);
  }
  // The word as draw_line reads it.
  static_assert(line_colour(0x11, 0x22, 0x33, 0x7F) == 0x3322117F, "0xBBGGRRAA");
}

// Two crossings with the same integer part stay in the order their edges come
// in, larger first here; the pair still fills its column.
TEST(FillPolygon, EqualIntegerPartsKeepEdgeOrder) {
  // In row 5 the slanted edge from (6,10) to (5,0) crosses at 5.5 before the vertical edge's 5.0.
  // The pair then fills from trunc(5.5) = 5 up to 5.0, which is only column 5.
  ImagePtr img(make_uniform(9, 11, 3, {0, 0, 0}));
  const Filled got = fill(img.get(), {5, 0, 5, 10, 6, 10}, 3, white);
  std::istringstream lines(got.trace);
  std::string row5;
  // Rows 1 to 5 each print a line and row 0 prints none, so the fifth line read is row 5.
  for (int i = 1; i <= 5; ++i) std::getline(lines, row5);
  EXPECT_EQ(row5, "5.50, 5.00, ");
  EXPECT_EQ(at(img.get(), 5, 5, 0), 255);
  EXPECT_EQ(at(img.get(), 4, 5, 0), 0);
  EXPECT_EQ(at(img.get(), 6, 5, 0), 0);
}

// Null image, null vertices, zero count, depth 2 and an image with no data; each must print
// nothing, and the 6 x 6 x 2 grey image keeps all 72 bytes.
TEST(FillPolygon, RejectedInputChangesAndWritesNothing) {
  ImagePtr img(make_noise(6, 6, 3, 1));
  const Bytes before = bytes_of(img.get());
  const std::vector<int> v = {0, 0, 5, 0, 5, 5};
  StdoutCapture capture;
  rgbtools::fill_polygon(nullptr, v.data(), 3, white);
  rgbtools::fill_polygon(img.get(), nullptr, 3, white);
  rgbtools::fill_polygon(img.get(), v.data(), 0, white);
  ImagePtr grey(make_uniform(6, 6, 2, {4, 4}));
  rgbtools::fill_polygon(grey.get(), v.data(), 3, white);
  Fl_RGB_Image empty(static_cast<const unsigned char*>(nullptr), 6, 6, 3);
  rgbtools::fill_polygon(&empty, v.data(), 3, white);
  EXPECT_EQ(capture.text(), "");
  EXPECT_EQ(bytes_of(img.get()), before);
  EXPECT_EQ(bytes_of(grey.get()), Bytes(72, 4));
}

// The polygon lies wholly outside, yet one count is expected after the three-vertex fill, and the
// two-vertex fill adds none.
TEST(FillPolygon, UncachesAfterFillingEvenWhenNothingLandsInside) {
  auto* counting = new testing_support::CountingImage(4, 4, 3, Bytes(4 * 4 * 3, 0));
  const ImagePtr held(counting);
  const std::vector<int> outside = {50, 50, 60, 50, 60, 60};
  fill(counting, outside, 3, white);
  EXPECT_EQ(counting->uncached, 1);
  fill(counting, outside, 2, white);
  EXPECT_EQ(counting->uncached, 1);
}

struct Shape {
  const char* name;
  int w, h, d;
  std::vector<int> vertices;
};

std::ostream& operator<<(std::ostream& os, const Shape& s) { return os << s.name; }

class FillAgainstReference : public ::testing::TestWithParam<Shape> {};

TEST_P(FillAgainstReference, PixelsAndTrace) {
  const Shape& s = GetParam();
  expect_as_reference(s.w, s.h, s.d, s.vertices, 0x80C040FF);
}

// The reference works in double, so extreme coordinates give finite crossings there rather than
// int overflow.
const int big = INT_MAX, small = INT_MIN;

// Cases with no crossing, edges only along rows, repeated vertices, self-crossing and one-row or
// one-column images, each in depth 3 or 4.
INSTANTIATE_TEST_SUITE_P(
    Hostile, FillAgainstReference,
    ::testing::Values(Shape{"far_outside", 9, 7, 3, {small, small, big, 0, 0, big}},
                      Shape{"far_outside_rgba", 9, 7, 4, {big, big, small, 3, big, small, 4, 4}},
                      Shape{"one_point_repeated", 9, 7, 3, {3, 3, 3, 3, 3, 3, 3, 3}},
                      Shape{"collinear", 11, 11, 3, {0, 0, 5, 5, 10, 10}},
                      Shape{"horizontal_only", 9, 7, 4, {0, 3, 8, 3, 4, 3}},
                      Shape{
                          "repeated_corners", 9, 7, 3, {1, 1, 1, 1, 7, 1, 7, 6, 7, 6, 1, 6, 1, 1}},
                      Shape{"self_crossing", 13, 9, 4, {0, 0, 12, 8, 12, 0, 0, 8}},
                      Shape{"spike_outside", 7, 5, 3, {3, -1000000, 4, 1000000, 2, 2}},
                      Shape{"single_row", 7, 1, 3, {-3, -1, 9, 0, 2, 3}},
                      Shape{"single_column", 1, 7, 4, {0, -2, 1, 9, -5, 3}}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// Random polygons with repeated points, shared rows and columns, reaching
// past every side of images of odd sizes.
TEST(FillPolygon, RandomPolygonsAgainstReference) {
  // A fixed seed gives the same polygons on every run.
  std::mt19937 random(2024);
  const int sizes[][2] = {{13, 9}, {1, 1}, {7, 1}, {1, 7}, {31, 17}, {20, 20}};
  for (const auto& size : sizes)
    for (int d : {3, 4})
      for (int trial = 0; trial < 25; ++trial) {
        const int w = size[0], h = size[1];
        // Coordinates reach 8 past each side of the image.
        std::uniform_int_distribution<int> count(3, 24), xs(-8, w + 8), ys(-8, h + 8), pick(0, 5);
        std::vector<int> v;
        const int n = count(random);
        for (int k = 0; k < n; ++k) {
          int x = xs(random), y = ys(random);
          // Each of these three lines draws from pick on its own, so one vertex may repeat the
          // previous x, the previous y, or both.
          if (k > 0 && pick(random) == 0) x = v[v.size() - 2];  // a vertical edge
          if (k > 0 && pick(random) == 1) y = v.back();         // a horizontal edge
          if (k > 0 && pick(random) == 2) x = v[v.size() - 2], y = v.back();
          v.push_back(x);
          v.push_back(y);
        }
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " d" << d << " trial " << trial);
        // The colour changes with each trial; the product wraps in 32 bits.
        expect_as_reference(w, h, d, v, 0x11223344u * (trial + 1));
      }
}

// Photo-sized fills: a star with hundreds of crossings a row, nearly sorted
// one way or the other, and a comb whose teeth give spans of 1, 2, 15, 16,
// 17, 47, 48 and 49 pixels, a slanted one of every length from 0 to 60, and
// teeth over both sides of the picture.
std::vector<int> big_star(int w, int h, int points) {
  // Vertices alternate between radii of 0.49 and 0.25 of the smaller side, stretched 1.3 times
  // across. For 1000 x 800 the outer points reach 500 ± 510, past both sides.
  std::vector<int> v;
  const double pi = 3.14159265358979323846;
  for (int k = 0; k < points; ++k) {
    const double r = (k % 2 ? 0.25 : 0.49) * std::min(w, h), angle = 2 * pi * k / points;
    v.push_back(int(std::lround(w / 2 + 1.3 * r * std::cos(angle))));
    v.push_back(int(std::lround(h / 2 + r * std::sin(angle))));
  }
  return v;
}

// Every tooth runs from y = h + 5 up to y = 5 and back, and the bottom edge lies below the
// picture, so it never crosses a row. A straight tooth from x to x + length - 1 fills exactly
// length pixels a row, and each tooth begins 13 columns after the last one ends.
std::vector<int> comb(int w, int h) {
  std::vector<int> v = {-20, h + 5};
  const auto tooth = [&](int a_top, int b_top, int a_bottom, int b_bottom) {
    v.insert(v.end(), {a_bottom, h + 5, a_top, 5, b_top, 5, b_bottom, h + 5});
  };
  tooth(-30, 3, -30, 3);  // over the left side
  int x = 20;
  for (int length : {1, 2, 15, 16, 17, 47, 48, 49}) {
    tooth(x, x + length - 1, x, x + length - 1);
    x += length + 13;
  }
  // The right edge slants from x - 1 at the top to x + 59 at the bottom, so the span grows from 0
  // to 60 pixels down the rows.
  tooth(x, x - 1, x, x + 59);             // one more pixel every few rows
  tooth(w - 40, w + 30, w - 40, w + 30);  // over the right side
  v.insert(v.end(), {w + 50, h + 5});
  return v;
}

TEST(FillPolygon, LargePicturesAgainstReference) {
  const int sizes[][3] = {{1000, 800, 3}, {1001, 601, 4}};
  for (const auto& size : sizes) {
    const int w = size[0], h = size[1], d = size[2];
    SCOPED_TRACE(::testing::Message() << w << "x" << h << " d" << d);
    expect_as_reference(w, h, d, big_star(w, h, 1000), 0x80C040FF);
    expect_as_reference(w, h, d, comb(w, h), white);
  }
}

// A comb whose every tooth crosses every row: the crossing list grows to the
// vertex count each row.
TEST(FillPolygon, HugeVertexCount) {
  // Every edge runs between y = -2 and y = 9, so each of the 200000 edges, the closing one
  // included, crosses all five rows.
  std::vector<int> v;
  for (int k = 0; k < 200000; ++k) {
    v.push_back(k - 100);
    v.push_back(k % 2 ? 9 : -2);
  }
  expect_as_reference(9, 5, 3, v, white);
}

}  // namespace
