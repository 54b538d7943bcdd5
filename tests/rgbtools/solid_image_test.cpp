/*
 * Checks rgbtools::make_solid_image, which fills a w x h image of depth 3 or 4 with one packed
 * colour word, and solid_colour, which builds that word. The first test pins the byte order by
 * hand. The second lists shapes that must be refused with nullptr. The parametrised suite compares
 * every byte with a reference built from shifts of the word, over five sizes, both depths and
 * thread counts 1, 2, 3 and 7, set through ThreadCount.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/guards.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::bytes_of;
using Bytes = std::vector<std::uint8_t>;

using rgbtools::solid_colour;

// Red lands in the lowest byte and alpha in the highest, so 0x11, 0x22, 0x33, 0x80 packs to
// 0x80332211, checked at compile time.
static_assert(solid_colour(0x11, 0x22, 0x33, 0x80) == 0x80332211, "0xAABBGGRR");

TEST(SolidImage, CopiesTheColourWordLowestByteFirst) {
  ImagePtr rgb(rgbtools::make_solid_image(2, 2, 3, solid_colour(0x11, 0x22, 0x33, 0)));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->d(), 3);
  // At depth 3 only the low three bytes of the word are written, so its alpha byte never appears
  // in the output.
  EXPECT_EQ(bytes_of(rgb.get()),
            (Bytes{0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33}));
  ImagePtr rgba(rgbtools::make_solid_image(2, 2, 4, solid_colour(0x11, 0x22, 0x33, 0x80)));
  ASSERT_TRUE(rgba);
  EXPECT_EQ(bytes_of(rgba.get()), (Bytes{0x11, 0x22, 0x33, 0x80, 0x11, 0x22, 0x33, 0x80, 0x11, 0x22,
                                         0x33, 0x80, 0x11, 0x22, 0x33, 0x80}));
  ImagePtr green(rgbtools::make_solid_image(1, 1, 4, solid_colour(0, 255, 0, 255)));
  EXPECT_EQ(bytes_of(green.get()), (Bytes{0x00, 0xFF, 0x00, 0xFF}));
}

TEST(SolidImage, RefusesEmptySizesOtherDepthsAndSizesPast32Bits) {
  // Zero width or height, depths other than 3 and 4, and shapes whose byte count needs more than
  // 32 bits; for example, 1 x 1073741824 x 4 is exactly 2^32.
  const unsigned shapes[][3] = {{0, 2, 3},         {2, 0, 4},           {0, 0, 3},
                                {2, 2, 2},         {2, 2, 0},           {2, 2, 5},
                                {65536, 65536, 3}, {0xFFFFFFFFu, 1, 4}, {1, 1073741824u, 4}};
  for (const auto& s : shapes)
    EXPECT_EQ(rgbtools::make_solid_image(s[0], s[1], s[2], solid_colour(255, 255, 255, 255)),
              nullptr)
        << s[0] << "x" << s[1] << "x" << s[2];
}

struct Case {
  unsigned w, h, d;
  int threads;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.w << "x" << c.h << "_d" << c.d << "_t" << c.threads;
}

class SolidImageAgainstReference : public ::testing::TestWithParam<Case> {};

// Byte c of every pixel is bits 8c .. 8c+7 of the word.
TEST_P(SolidImageAgainstReference, SameBytes) {
  const Case& c = GetParam();
  // Held for the whole test, so the image is built on c.threads threads, and the old count is
  // restored even when an assertion fails.
  const testing_support::ThreadCount threads(c.threads);
  const std::uint32_t colour = 0xA1B2C3D4;
  ImagePtr img(rgbtools::make_solid_image(c.w, c.h, c.d, colour));
  ASSERT_TRUE(img);
  ASSERT_EQ(img->w(), int(c.w));
  ASSERT_EQ(img->h(), int(c.h));
  ASSERT_EQ(img->d(), int(c.d));
  Bytes expected;
  for (unsigned i = 0; i < c.w * c.h; ++i)
    for (unsigned b = 0; b < c.d; ++b) expected.push_back(std::uint8_t(colour >> (8 * b)));
  EXPECT_EQ(bytes_of(img.get()), expected);
}

std::vector<Case> cases() {
  // 1031 and 2053 are prime, so neither dimension divides by 2, 3 or 7; the loops below give 5
  // sizes x 2 depths x 4 thread counts = 40 cases.
  const unsigned sizes[][2] = {{1, 1}, {7, 5}, {2, 3}, {1031, 3}, {5, 2053}};
  std::vector<Case> out;
  for (const auto& s : sizes)
    for (unsigned d : {3u, 4u})
      for (int threads : {1, 2, 3, 7}) out.push_back({s[0], s[1], d, threads});
  return out;
}

// Each case is named through operator<< above, for example 7x5_d3_t2, so that output must stay
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, SolidImageAgainstReference, ::testing::ValuesIn(cases()),
                         ::testing::PrintToStringParamName());

}  // namespace
