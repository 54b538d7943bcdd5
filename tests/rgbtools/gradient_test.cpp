// Gradients against hand-worked rows and a slow, literal reading of the
// gradient rules: one line weight per pixel, recomputed from n and i each
// time, and the dithering draws replayed from the same rand() sequence.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "rgbtools/gradient_weights.h"
#include "rgbtools/rgbtools.h"
#include "tests/support/guards.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::bytes_of;
using Bytes = std::vector<std::uint8_t>;
using rgbtools::gradient_colour;

static_assert(gradient_colour(0x11, 0x22, 0x33, 0x44) == 0x11223344, "0xRRGGBBAA");
constexpr std::uint32_t black = gradient_colour(0, 0, 0, 0),
                        white = gradient_colour(255, 255, 255, 255);

enum class Direction { vertical, horizontal };

Fl_RGB_Image* make(Direction dir, unsigned w, unsigned h, std::uint32_t c1, std::uint32_t c2,
                   unsigned char dither) {
  return dir == Direction::vertical ? rgbtools::make_vertical_gradient(w, h, c1, c2, dither)
                                    : rgbtools::make_horizontal_gradient(w, h, c1, c2, dither);
}

int channel(std::uint32_t word, int c) { return int(word >> (24 - 8 * c)) & 0xFF; }

int depth_of(std::uint32_t c1, std::uint32_t c2) {
  return channel(c1, 3) != 0 && channel(c2, 3) != 0 ? 4 : 3;
}

// The gradient as the rules read: line i of n has r = (10n - 10i) x q with
// q = 0.1 / n, t = 1 - r, channel trunc(r x a + t x b), all in single
// precision; a dithered pixel then loses trunc(t x b x p) with
// p = (draw mod 256) x 0.0001953125, the draws taken in the order the pixels
// are filled (rows for vertical, columns for horizontal).
Bytes reference(Direction dir, unsigned w, unsigned h, std::uint32_t c1, std::uint32_t c2,
                const std::vector<int>* draws) {
  const int d = depth_of(c1, c2);
  const bool vertical = dir == Direction::vertical;
  const unsigned n = vertical ? h : w;
  Bytes out(std::size_t(w) * h * d);
  std::size_t draw = 0;
  for (unsigned outer = 0; outer < (vertical ? h : w); ++outer)
    for (unsigned inner = 0; inner < (vertical ? w : h); ++inner) {
      const unsigned x = vertical ? inner : outer, y = vertical ? outer : inner;
      const unsigned i = vertical ? y : x;
      const float q = 0.1f / float(n);
      const float ten_n = float(10 * std::uint64_t(n)), ten_i = float(10 * std::uint64_t(i));
      const float r = (ten_n - ten_i) * q;
      const float t = 1 - r;
      float p = 0;
      if (draws) p = float((*draws)[draw++] % 256) * 0.0001953125f;
      for (int c = 0; c < d; ++c) {
        const float a = float(channel(c1, c)), b = float(channel(c2, c));
        int v = int(std::trunc(r * a + t * b));
        if (draws) v -= int(std::trunc(t * b * p));
        out[(std::size_t(y) * w + x) * d + c] = std::uint8_t(v);
      }
    }
  return out;
}

std::ostream& operator<<(std::ostream& os, Direction dir) {
  return os << (dir == Direction::vertical ? "vertical" : "horizontal");
}

struct HandCase {
  const char* name;
  Direction dir;
  unsigned n;
  std::uint32_t c1, c2;
  int depth;
  std::vector<int> colour;  // red, green and blue of each line
  int alpha;                // of every pixel, for depth 4
};

std::ostream& operator<<(std::ostream& os, const HandCase& c) { return os << c.name; }

class GradientHandWorked : public ::testing::TestWithParam<HandCase> {};

TEST_P(GradientHandWorked, Lines) {
  const HandCase& c = GetParam();
  const unsigned across = 3;
  const bool vertical = c.dir == Direction::vertical;
  ImagePtr img(make(c.dir, vertical ? across : c.n, vertical ? c.n : across, c.c1, c.c2, 0));
  ASSERT_TRUE(img);
  ASSERT_EQ(img->d(), c.depth);
  for (unsigned i = 0; i < c.n; ++i)
    for (unsigned k = 0; k < across; ++k) {
      const int x = vertical ? k : i, y = vertical ? i : k;
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(testing_support::at(img.get(), x, y, ch), c.colour[i]) << "line " << i;
      if (c.depth == 4) {
        EXPECT_EQ(testing_support::at(img.get(), x, y, 3), c.alpha);
      }
    }
}

const std::vector<int> quarters = {255, 191, 127, 63};
const std::vector<int> tenths = {200, 190, 179, 170, 160, 150, 140, 130, 120, 110};

INSTANTIATE_TEST_SUITE_P(
    Gradients, GradientHandWorked,
    ::testing::Values(
        HandCase{"opaque_white_to_black", Direction::vertical, 4,
                 gradient_colour(255, 255, 255, 255), gradient_colour(0, 0, 0, 255), 4, quarters,
                 255},
        HandCase{"white_to_black_without_alpha", Direction::vertical, 4,
                 gradient_colour(255, 255, 255, 0), gradient_colour(0, 0, 0, 0), 3, quarters, 0},
        HandCase{"one_alpha_zero_gives_rgb", Direction::horizontal, 4,
                 gradient_colour(255, 255, 255, 128), gradient_colour(0, 0, 0, 0), 3, quarters, 0},
        HandCase{"ten_rows_200_to_100", Direction::vertical, 10, gradient_colour(200, 200, 200, 0),
                 gradient_colour(100, 100, 100, 0), 3, tenths, 0},
        HandCase{"ten_columns_200_to_100", Direction::horizontal, 10,
                 gradient_colour(200, 200, 200, 255), gradient_colour(100, 100, 100, 255), 4,
                 tenths, 255}),
    [](const ::testing::TestParamInfo<HandCase>& info) { return std::string(info.param.name); });

struct RefCase {
  Direction dir;
  unsigned w, h;
  unsigned char dither;  // only below 256 rows, where it changes nothing
  int threads;
};

std::ostream& operator<<(std::ostream& os, const RefCase& c) {
  return os << c.dir << "_" << c.w << "x" << c.h << (c.dither ? "_dither" : "") << "_t"
            << c.threads;
}

class GradientAgainstReference : public ::testing::TestWithParam<RefCase> {};

// Colour pairs of depth 4, and of depth 3 with one or both alphas 0.
TEST_P(GradientAgainstReference, SameBytes) {
  const RefCase& c = GetParam();
  const testing_support::ThreadCount threads(c.threads);
  const std::uint32_t colours[][2] = {{0x12F0A7FF, 0xE1093C80},
                                      {0xFF7F0001, 0x00FF80FF},
                                      {0x3A5BC900, 0xC4A2361F},
                                      {0xFFFFFF00, 0x00000000}};
  for (const auto& k : colours) {
    SCOPED_TRACE(::testing::Message() << std::hex << k[0] << " to " << k[1]);
    ImagePtr img(make(c.dir, c.w, c.h, k[0], k[1], c.dither));
    EXPECT_EQ(img ? img->w() : 0, int(c.w));
    EXPECT_EQ(img ? img->h() : 0, int(c.h));
    EXPECT_EQ(img ? img->d() : 0, depth_of(k[0], k[1]));
    EXPECT_EQ(bytes_of(img.get()), reference(c.dir, c.w, c.h, k[0], k[1], nullptr));
  }
}

std::vector<RefCase> reference_cases() {
  // The last is large enough for its array to be made of huge pages.
  const unsigned sizes[][2] = {{1, 1},    {2, 3},    {7, 5},    {13, 255},
                               {1031, 3}, {3, 1031}, {17, 999}, {1201, 1001}};
  std::vector<RefCase> cases;
  for (Direction dir : {Direction::vertical, Direction::horizontal}) {
    for (const auto& s : sizes)
      for (int threads : {1, 2, 3, 7}) cases.push_back({dir, s[0], s[1], 0, threads});
    // Dithering needs 256 rows in either direction.
    cases.push_back({dir, 300, 255, 1, 3});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Gradients, GradientAgainstReference,
                         ::testing::ValuesIn(reference_cases()),
                         ::testing::PrintToStringParamName());

struct DitherCase {
  Direction dir;
  unsigned w, h;
  std::uint32_t c1, c2;
};

std::ostream& operator<<(std::ostream& os, const DitherCase& c) {
  return os << c.dir << "_" << c.w << "x" << c.h << "_d" << depth_of(c.c1, c.c2);
}

class DitheredGradient : public ::testing::TestWithParam<DitherCase> {};

// The test seeds rand() itself and replays the same sequence: every pixel
// takes exactly one draw, in filling order, on the calling thread whatever the
// thread count.
TEST_P(DitheredGradient, ReplaysTheRandSequence) {
  const DitherCase& c = GetParam();
  const testing_support::ThreadCount threads(3);
  const unsigned seed = 20240611;
  std::srand(seed);
  ImagePtr img(make(c.dir, c.w, c.h, c.c1, c.c2, 1));
  const int next = std::rand();
  std::srand(seed);
  std::vector<int> draws(std::size_t(c.w) * c.h);
  for (int& v : draws) v = std::rand();
  EXPECT_EQ(next, std::rand()) << "one draw per pixel";
  ASSERT_TRUE(img);
  EXPECT_EQ(bytes_of(img.get()), reference(c.dir, c.w, c.h, c.c1, c.c2, &draws));
}

// Whatever else drew from rand() before: every pixel is the undithered one
// lowered by trunc(t x b x p) for one p of the 256 possible, the same p for
// all of its channels, so each channel falls by 0 to 12.
TEST_P(DitheredGradient, LowersEachPixelByOneDrawsShare) {
  const DitherCase& c = GetParam();
  ImagePtr plain(make(c.dir, c.w, c.h, c.c1, c.c2, 0));
  ImagePtr dithered(make(c.dir, c.w, c.h, c.c1, c.c2, 7));
  ASSERT_TRUE(plain && dithered);
  const Bytes flat = bytes_of(plain.get()), rough = bytes_of(dithered.get());
  const int d = depth_of(c.c1, c.c2);
  const bool vertical = c.dir == Direction::vertical;
  const unsigned n = vertical ? c.h : c.w;
  std::size_t lowered = 0;
  for (unsigned y = 0; y < c.h; ++y)
    for (unsigned x = 0; x < c.w; ++x) {
      const unsigned i = vertical ? y : x;
      const float r = (float(10 * std::uint64_t(n)) - float(10 * std::uint64_t(i))) * (0.1f / n);
      const float t = 1 - r;
      const std::size_t at = (std::size_t(y) * c.w + x) * d;
      bool some_p = false;
      for (int draw = 0; draw < 256 && !some_p; ++draw) {
        const float p = float(draw) * 0.0001953125f;
        bool all = true;
        for (int ch = 0; ch < d; ++ch)
          all = all && rough[at + ch] == flat[at + ch] - int(std::trunc(t * channel(c.c2, ch) * p));
        some_p = all;
      }
      ASSERT_TRUE(some_p) << "pixel " << x << "," << y;
      for (int ch = 0; ch < d; ++ch) {
        EXPECT_LE(flat[at + ch] - rough[at + ch], 12);
        lowered += flat[at + ch] != rough[at + ch];
      }
    }
  EXPECT_GT(lowered, flat.size() / 4) << "dithering took effect";
}

INSTANTIATE_TEST_SUITE_P(
    Gradients, DitheredGradient,
    ::testing::Values(DitherCase{Direction::vertical, 7, 256, 0x204060FF, 0xFFE0C0A0},
                      DitherCase{Direction::vertical, 5, 301, 0x10203000, 0xFFFFFF00},
                      DitherCase{Direction::horizontal, 9, 256, 0x102030FF, 0xF0E0D0FF},
                      DitherCase{Direction::horizontal, 300, 263, 0x00000000, 0xFFFFFFFF}),
    ::testing::PrintToStringParamName());

TEST(Gradient, DitheringWantsTwoHundredFiftySixRowsEitherWay) {
  for (Direction dir : {Direction::vertical, Direction::horizontal}) {
    ImagePtr plain(make(dir, 300, 255, black, white, 0));
    ImagePtr dithered(make(dir, 300, 255, black, white, 1));
    EXPECT_EQ(bytes_of(dithered.get()), bytes_of(plain.get())) << dir;
  }
}

TEST(Gradient, ZeroSidesGiveImagesWithoutPixels) {
  const unsigned sizes[][2] = {{0, 5}, {5, 0}, {0, 0}, {0, 300}, {0, 1000000000u}};
  for (Direction dir : {Direction::vertical, Direction::horizontal})
    for (const auto& s : sizes)
      for (unsigned char dither : {0, 1}) {
        const int before = (std::srand(5), std::rand());
        std::srand(5);
        ImagePtr img(make(dir, s[0], s[1], gradient_colour(255, 255, 255, 0), black, dither));
        ASSERT_TRUE(img) << dir << " " << s[0] << "x" << s[1];
        EXPECT_EQ(img->w(), int(s[0]));
        EXPECT_EQ(img->h(), int(s[1]));
        EXPECT_EQ(img->d(), 3);
        EXPECT_EQ(std::rand(), before) << "no pixel, no draw";
      }
}

// A side of 0 keeps the other within what an image can hold: the byte count
// with that side counted as 1 must fit 32 bits.
TEST(Gradient, RefusesSizesNoImageCanHold) {
  for (Direction dir : {Direction::vertical, Direction::horizontal}) {
    EXPECT_EQ(make(dir, 65536, 65536, 0, 0, 0), nullptr);
    EXPECT_EQ(make(dir, 0, 0xFFFFFFFFu, 0, 0, 1), nullptr);
    EXPECT_EQ(make(dir, 0xFFFFFFFFu, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(make(dir, 0, 1431655766u, 0, 0, 0), nullptr);  // 3 bytes each pass 2^32
    ImagePtr rgb(make(dir, 0, 1431655765u, 0, 0, 0));
    EXPECT_TRUE(rgb);
    EXPECT_EQ(make(dir, 0, 1431655765u, 0xFF, 0xFF, 0), nullptr);  // 4 bytes each do
  }
}

// Ten times n passes 32 bits from n = 429 496 730 on; formed in 64 bits, r
// still falls from 1 on line 0 through 1/2 half way. (Near the end ten times
// i rounds to the same float as ten times n, so single precision gives r = 0
// there.)
TEST(GradientWeights, TenTimesHugeCountsDoesNotWrap) {
  for (std::uint64_t n : {std::uint64_t(429496730), std::uint64_t(0xFFFFFFFF)}) {
    const float q = 0.1f / float(n);
    for (std::uint64_t i : {std::uint64_t(0), n / 2, n - 1}) {
      const auto g = rgbtools::gradient_weights(n, i);
      EXPECT_EQ(g.first, (float(10 * n) - float(10 * i)) * q) << n << " " << i;
      EXPECT_EQ(g.second, 1.0f - g.first);
    }
    EXPECT_NEAR(rgbtools::gradient_weights(n, 0).first, 1.0f, 1e-6f) << n;
    EXPECT_NEAR(rgbtools::gradient_weights(n, n / 2).first, 0.5f, 1e-6f) << n;
    EXPECT_NEAR(rgbtools::gradient_weights(n, n - 1).first, 0.0f, 1e-6f) << n;
  }
}

}  // namespace
