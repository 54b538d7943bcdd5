/*
 * Checks rgbtools::draw_line, which blends a straight line of a packed RGBA colour into an image
 * in place, using images built by the test support helpers. The colour is mixed into the first
 * three channels by its alpha, with each result truncated, and a fourth channel keeps its value.
 * Where the line passes between two rows (or two columns, when steep), the two pixels share the
 * weight. The end point is never drawn, the direction of drawing does not change the bytes, and
 * zero-length, fully transparent, off-image, null and single-channel cases leave the image as it
 * was.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::at;
using testing_support::bytes_of;
using testing_support::make_noise;
using testing_support::make_uniform;

using rgbtools::line_colour;

// The packed word holds blue, green, red and alpha, from the high byte down: 0x33 is the third
// argument, then 0x22 and 0x11, with alpha 0x44 in the low byte.
static_assert(line_colour(0x11, 0x22, 0x33, 0x44) == 0x33221144, "0xBBGGRRAA");
constexpr std::uint32_t white = line_colour(255, 255, 255, 255),
                        faint_white = line_colour(255, 255, 255, 31),
                        red = line_colour(255, 0, 0, 255);

// Only the first three channels, so that four-channel images compare without their alpha byte.
std::vector<int> pixel(const Fl_RGB_Image* img, int x, int y) {
  return {at(img, x, y, 0), at(img, x, y, 1), at(img, x, y, 2)};
}

TEST(DrawLine, FullRowIsOpaqueAndNothingElseMoves) {
  ImagePtr img(make_noise(9, 5, 4, 1));
  const auto before = bytes_of(img.get());
  rgbtools::draw_line(img.get(), 0, 2, 9, 2, white);
  const auto after = bytes_of(img.get());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x)
      for (int c = 0; c < 4; ++c) {
        const std::size_t i = (y * 9 + x) * 4 + c;
        // Only the colour bytes of row 2 become 255; its alpha byte and every other row keep their
        // noise.
        EXPECT_EQ(after[i], (y == 2 && c < 3) ? 255 : before[i]) << x << "," << y << "," << c;
      }
}

TEST(DrawLine, FaintBottomRow) {
  ImagePtr img(make_uniform(5, 2, 4, {0, 100, 128, 77}));
  rgbtools::draw_line(img.get(), 0, 1, 5, 1, faint_white);
  for (int x = 0; x < 5; ++x) {
    // Each byte gains (255 - old) * 31 / 255, truncated: 0 gives 31, 100 gives 118.8 and so 118,
    // and 128 gives 143.4 and so 143.
    EXPECT_EQ(pixel(img.get(), x, 1), (std::vector<int>{31, 118, 143}));
    EXPECT_EQ(at(img.get(), x, 1, 3), 77);
    EXPECT_EQ(pixel(img.get(), x, 0), (std::vector<int>{0, 100, 128}));
  }
  ImagePtr bright(make_uniform(2, 1, 3, {200, 255, 200}));
  rgbtools::draw_line(bright.get(), 0, 0, 2, 0, faint_white);
  // 200 + 55 * 31 / 255 = 206.7, truncated to 206; a byte already at 255 stays at 255.
  EXPECT_EQ(pixel(bright.get(), 1, 0), (std::vector<int>{206, 255, 206}));
}

TEST(DrawLine, EndPointIsNeverDrawnAndDirectionDoesNotMatter) {
  ImagePtr a(make_uniform(6, 3, 3, {0, 0, 0}));
  rgbtools::draw_line(a.get(), 0, 0, 5, 0, white);
  EXPECT_EQ(at(a.get(), 4, 0, 0), 255);
  EXPECT_EQ(at(a.get(), 5, 0, 0), 0);

  ImagePtr forward(make_noise(13, 7, 3, 2)), backward(make_noise(13, 7, 3, 2));
  rgbtools::draw_line(forward.get(), 0, 3, 13, 3, white);
  rgbtools::draw_line(backward.get(), 13, 3, 0, 3, white);
  // Drawing the same segment from either end must give identical bytes, both for a level line and
  // for a slanted one.
  EXPECT_EQ(bytes_of(forward.get()), bytes_of(backward.get()));
  rgbtools::draw_line(forward.get(), 1, 0, 11, 6, red);
  rgbtools::draw_line(backward.get(), 11, 6, 1, 0, red);
  EXPECT_EQ(bytes_of(forward.get()), bytes_of(backward.get()));
}

TEST(DrawLine, NothingForEqualPointsZeroOpacityOrAnImageItCannotHold) {
  ImagePtr img(make_noise(6, 6, 3, 3));
  const auto before = bytes_of(img.get());
  rgbtools::draw_line(img.get(), 2, 2, 2, 2, white);
  rgbtools::draw_line(img.get(), 0, 1, 6, 4, line_colour(255, 255, 255, 0));
  rgbtools::draw_line(img.get(), -50, -40, -1, 60, white);
  rgbtools::draw_line(img.get(), 7, 0, 900, 5, white);
  // Distinct integers that single precision makes equal.
  rgbtools::draw_line(img.get(), 16777217, 0, 16777216, 0, white);
  EXPECT_EQ(bytes_of(img.get()), before);
  rgbtools::draw_line(nullptr, 0, 0, 5, 5, white);
  ImagePtr grey(make_uniform(4, 4, 1, {9}));
  rgbtools::draw_line(grey.get(), 0, 0, 4, 0, white);
  // A single-channel image is not drawn on: all 16 bytes stay 9.
  EXPECT_EQ(bytes_of(grey.get()), std::vector<std::uint8_t>(16, 9));
}

TEST(DrawLine, ExactDiagonal) {
  ImagePtr img(make_uniform(5, 5, 3, {0, 0, 0}));
  // The points (0, 0) to (3, 3) fall on whole pixels, so (0, 0), (1, 1) and (2, 2) take full red
  // with nothing spilling into their neighbours, and (3, 3), the end point, stays black.
  rgbtools::draw_line(img.get(), 0, 0, 3, 3, red);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(pixel(img.get(), x, y),
                ((x == y && x < 3) ? std::vector<int>{255, 0, 0} : std::vector<int>{0, 0, 0}))
          << x << "," << y;
}

TEST(DrawLine, ShallowLineSplitsEachColumn) {
  // Grey 100 under opaque red, (0, 0) to (10, 1): at column m the running
  // position is m tenths (in single precision), so the upper pixel takes
  // weight 1 - m/10 and the lower m/10; byte 0 moves toward 255, bytes 1
  // and 2 toward 0, each result truncated.
  ImagePtr img(make_uniform(12, 3, 3, {100, 100, 100}));
  rgbtools::draw_line(img.get(), 0, 0, 10, 1, red);
  EXPECT_EQ(pixel(img.get(), 0, 0), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixel(img.get(), 0, 1), (std::vector<int>{100, 100, 100}));
  // Column 1 with weight 0.9 above: red 100 + 155 * 0.9 = 239.5, so 239, and green 100 - 90 = 10.
  // The lower pixel, with weight 0.1, gets 115.5, so 115, and 90.
  EXPECT_EQ(pixel(img.get(), 1, 0), (std::vector<int>{239, 10, 10}));
  EXPECT_EQ(pixel(img.get(), 1, 1), (std::vector<int>{115, 90, 90}));
  // Column 5 splits evenly: 100 + 77.5 = 177.5, so 177, and 50 in both rows.
  EXPECT_EQ(pixel(img.get(), 5, 0), (std::vector<int>{177, 50, 50}));
  EXPECT_EQ(pixel(img.get(), 5, 1), (std::vector<int>{177, 50, 50}));
  EXPECT_EQ(pixel(img.get(), 9, 0), (std::vector<int>{115, 90, 90}));
  EXPECT_EQ(pixel(img.get(), 9, 1), (std::vector<int>{239, 9, 9}));
  EXPECT_EQ(pixel(img.get(), 10, 0), (std::vector<int>{100, 100, 100}));
  EXPECT_EQ(pixel(img.get(), 10, 1), (std::vector<int>{100, 100, 100}));
  EXPECT_EQ(pixel(img.get(), 3, 2), (std::vector<int>{100, 100, 100}));
}

TEST(DrawLine, SteepLinePairsPixelsSideBySide) {
  ImagePtr img(make_uniform(3, 11, 3, {100, 100, 100}));
  rgbtools::draw_line(img.get(), 0, 0, 1, 10, red);
  EXPECT_EQ(pixel(img.get(), 0, 5), (std::vector<int>{177, 50, 50}));
  EXPECT_EQ(pixel(img.get(), 1, 5), (std::vector<int>{177, 50, 50}));
  EXPECT_EQ(pixel(img.get(), 2, 5), (std::vector<int>{100, 100, 100}));
  EXPECT_EQ(pixel(img.get(), 0, 10), (std::vector<int>{100, 100, 100}));
}

TEST(DrawLine, LinesEnteringFromOutsideStayBetweenOldAndNew) {
  ImagePtr img(make_uniform(10, 6, 3, {100, 100, 100}));
  rgbtools::draw_line(img.get(), -5, -3, 20, 7, white);
  rgbtools::draw_line(img.get(), -100000, 4, 100000, 5, white);
  rgbtools::draw_line(img.get(), 3, -3000000, 4, INT_MAX, white);
  for (auto b : bytes_of(img.get())) EXPECT_GE(b, 100);
  // The nearly level line crosses rows 4 and 5 in every column about halfway
  // between them; the nearly upright one keeps almost all of column 3.
  for (int x = 0; x < 10; ++x) {
    // At a slope of 1/200000 the line sits near y = 4.5 across all ten columns, so rows 4 and 5
    // each gain about half of 155, about 177, well above 140.
    EXPECT_GT(pixel(img.get(), x, 4)[0], 140) << x;
    EXPECT_GT(pixel(img.get(), x, 5)[0], 140) << x;
  }
  // From (3, -3000000) to (4, INT_MAX), x moves by far less than a pixel across these six rows, so
  // column 3 keeps almost the full weight.
  for (int y = 0; y < 6; ++y) EXPECT_GE(pixel(img.get(), 3, y)[0], 250) << y;
}

}  // namespace
