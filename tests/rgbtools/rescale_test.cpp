/*
 * Checks rgbtools::rescale and the blur built on it against exact byte expectations: bad arguments
 * give null, an unchanged size copies exactly, a constant image stays constant, and hand-worked
 * values survive. The blur is checked against a composition of reference_scale passes with the
 * bilinear and B-spline filters, both for the new image and for blur_inplace. A ThreadCount guard
 * in scope sets the thread count for each run, and results from every count must match byte for
 * byte.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/guards.h"
#include "tests/support/reference_resample.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::at;
using testing_support::bytes_of;
using testing_support::make_image;
using testing_support::make_noise;
using testing_support::make_uniform;
using testing_support::ThreadCount;

// The test expects null for a null source, a zero width or height, and filter indices 5 and
// 0xFFFFFFFF.
TEST(Rescale, RejectsBadArguments) {
  ImagePtr src(make_noise(8, 6, 3, 1));
  EXPECT_EQ(rgbtools::rescale(nullptr, 4, 4, 0), nullptr);
  EXPECT_EQ(rgbtools::rescale(src.get(), 0, 4, 0), nullptr);
  EXPECT_EQ(rgbtools::rescale(src.get(), 4, 0, 0), nullptr);
  EXPECT_EQ(rgbtools::rescale(src.get(), 4, 4, 5), nullptr);
  EXPECT_EQ(rgbtools::rescale(src.get(), 4, 4, 0xFFFFFFFFu), nullptr);
}

TEST(Rescale, SameSizeIsAnExactCopy) {
  ImagePtr src(make_noise(8, 6, 4, 2));
  // Every filter index below filter_number::count must reproduce the source exactly when the size
  // does not change.
  for (unsigned f = 0; f < filter_number::count; ++f) {
    ImagePtr out(rgbtools::rescale(src.get(), 8, 6, f));
    ASSERT_TRUE(out);
    EXPECT_EQ(bytes_of(out.get()), bytes_of(src.get()));
  }
}

TEST(Rescale, BoxHalvingAveragesTwoByTwoBlocks) {
  // Rows first (the width shrinks), each pass rounding half up: the block
  // 1 2 / 3 3 gives rows 2 and 3, then 3 (its true mean 2.25 would give 2).
  ImagePtr src(make_image(2, 2, 3, {1, 0, 0, 2, 0, 0, 3, 0, 0, 3, 0, 0}));
  ImagePtr out(rgbtools::rescale(src.get(), 1, 1, 0));
  ASSERT_TRUE(out);
  EXPECT_EQ(at(out.get(), 0, 0, 0), 3);
}

TEST(Rescale, ExtremeEnlargementKeepsTheEndsAndRisesSteadily) {
  ImagePtr src(make_image(2, 1, 3, {0, 255, 7, 250, 5, 7}));
  // Filter 1 widens 2 columns to 5000. The end pixels keep 0 and 250, channel 2 is 7 in both
  // source pixels and stays 7, and row 1 never falls from left to right.
  ImagePtr out(rgbtools::rescale(src.get(), 5000, 3, 1));
  ASSERT_TRUE(out);
  EXPECT_EQ(at(out.get(), 0, 0, 0), 0);
  EXPECT_EQ(at(out.get(), 4999, 2, 0), 250);
  EXPECT_EQ(at(out.get(), 2500, 1, 2), 7);
  for (int x = 1; x < 5000; ++x) ASSERT_GE(at(out.get(), x, 1, 0), at(out.get(), x - 1, 1, 0));
}

// Shrinking, enlarging, 1 x 1 and one-way stretches must all leave every byte at its constant
// value under every filter.
TEST(Rescale, ConstantImageStaysConstantUnderEveryFilter) {
  ImagePtr src(make_uniform(13, 7, 4, {200, 0, 255, 17}));
  const unsigned sizes[][2] = {{5, 3}, {40, 21}, {1, 1}, {13, 30}, {100, 2}};
  for (unsigned f = 0; f < filter_number::count; ++f)
    for (const auto& s : sizes) {
      SCOPED_TRACE(::testing::Message() << "filter " << f << ", " << s[0] << "x" << s[1]);
      ImagePtr out(rgbtools::rescale(src.get(), s[0], s[1], f));
      const ImagePtr expected(make_uniform(int(s[0]), int(s[1]), 4, {200, 0, 255, 17}));
      EXPECT_EQ(bytes_of(out.get()), bytes_of(expected.get()));
    }
}

// For each filter, the bytes of a shrink, an enlargement and a blur are joined per thread count,
// and each joined vector must equal the one from a single thread.
TEST(Rescale, SameBytesOnAnyNumberOfThreads) {
  ImagePtr src(make_noise(211, 97, 3, 5));
  for (unsigned f = 0; f < filter_number::count; ++f) {
    std::vector<std::vector<std::uint8_t>> results;
    for (int threads : {1, 2, 3, 7}) {
      const ThreadCount count(threads);
      ImagePtr small(rgbtools::rescale(src.get(), 64, 29, f));
      ImagePtr large(rgbtools::rescale(src.get(), 300, 150, f));
      ImagePtr blurred(rgbtools::blur(src.get(), 8));
      auto bytes = bytes_of(small.get());
      for (auto b : bytes_of(large.get())) bytes.push_back(b);
      for (auto b : bytes_of(blurred.get())) bytes.push_back(b);
      results.push_back(bytes);
    }
    for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], results[0]) << f;
  }
}

TEST(Blur, FactorZeroOrOneChangesNothing) {
  ImagePtr src(make_noise(9, 5, 3, 3));
  // Factors 0 and 1 must each give a copy of the source, not null.
  for (unsigned factor : {0u, 1u}) {
    ImagePtr out(rgbtools::blur(src.get(), factor));
    ASSERT_TRUE(out);
    EXPECT_EQ(bytes_of(out.get()), bytes_of(src.get()));
  }
}

// The blur equals a bilinear shrink to the reduced size and a B-spline
// enlargement back; reduced sizes of 0 become 10.
TEST(Blur, GoesThroughTheReducedSize) {
  struct {
    int w, h;
    unsigned factor, sw, sh;
  } cases[] = {{100, 50, 8, 12, 6}, {5, 5, 8, 10, 10}, {640, 50, 8, 80, 6}, {7, 40, 8, 10, 5}};
  for (const auto& c : cases) {
    ImagePtr src(make_noise(c.w, c.h, 4, c.w));
    const auto small = testing_support::reference_scale(BilinearFilter(), bytes_of(src.get()), c.w,
                                                        c.h, 4, c.sw, c.sh);
    const auto expected =
        testing_support::reference_scale(BSplineFilter(), small, c.sw, c.sh, 4, c.w, c.h);
    ImagePtr out(rgbtools::blur(src.get(), c.factor));
    // Checks out before reading its width and height, so a null result fails these checks without
    // a crash.
    EXPECT_EQ(out ? out->w() : 0, c.w);
    EXPECT_EQ(out ? out->h() : 0, c.h);
    EXPECT_EQ(bytes_of(out.get()), expected) << c.w << "x" << c.h;
  }
}

// The in-place blur returns 1, keeps the same pixel array and size, and gives the same bytes as
// the blur that makes a new image.
TEST(Blur, InPlaceKeepsTheImagesOwnArray) {
  ImagePtr src(make_noise(100, 50, 3, 9));
  ImagePtr expected(rgbtools::blur(src.get(), 8));
  const void* array = src->data()[0];
  EXPECT_EQ(rgbtools::blur_inplace(src.get(), 8), 1);
  EXPECT_EQ(src->data()[0], array);
  EXPECT_EQ(src->w(), 100);
  EXPECT_EQ(src->h(), 50);
  EXPECT_EQ(bytes_of(src.get()), bytes_of(expected.get()));
}

TEST(Blur, RejectsWhatTheEngineRejects) {
  EXPECT_EQ(rgbtools::blur(nullptr, 8), nullptr);
  EXPECT_EQ(rgbtools::blur_inplace(nullptr, 8), 0);
  // The test expects a 1-deep image to be refused by both calls, with its 400 bytes left at 9.
  ImagePtr grey(make_uniform(20, 20, 1, {9}));
  EXPECT_EQ(rgbtools::blur(grey.get(), 8), nullptr);
  EXPECT_EQ(rgbtools::blur_inplace(grey.get(), 8), 0);
  EXPECT_EQ(bytes_of(grey.get()), std::vector<std::uint8_t>(400, 9));
}

}  // namespace
