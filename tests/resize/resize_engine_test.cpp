/*
 * Tests the resizing engine by scaling small hand-built images with a chosen filter and comparing
 * the bytes with hand-worked values. The cases cover box means rounded half up, tent weights and
 * the order of the two passes, clamping of Lanczos overshoot, alpha resampled on its own, the
 * single-channel mode, and the inputs that scale turns away. Sources come from make_image,
 * make_noise or make_uniform, and results are wrapped in ImagePtr. Bytes are read back through
 * bytes_of or at.
 */
#include "resize/resize_engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "resize/filter_numbers.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::at;
using testing_support::bytes_of;
using testing_support::make_image;
using testing_support::make_noise;
using testing_support::make_uniform;

// Builds a fresh engine over the filter for each call, so no single-channel setting carries from
// one scaling to the next; every test wraps the returned image in ImagePtr.
Fl_RGB_Image* scale_with(GenericFilter& f, const Fl_RGB_Image* src, unsigned w, unsigned h) {
  ResizeEngine engine(&f);
  return engine.scale(src, w, h);
}

TEST(ResizeEngine, BoxHalvingIsTheMeanRoundedHalfUp) {
  // One row of four RGB pixels; each channel checks a different rounding.
  ImagePtr src(make_image(4, 1, 3, {10, 0, 1, 20, 1, 2, 31, 2, 4, 40, 3, 4}));
  BoxFilter box;
  ImagePtr out(scale_with(box, src.get(), 2, 1));
  ASSERT_TRUE(out);
  // Red 10,20 averages to exactly 15 and 31,40 to 35.5 -> 36; green 0,1 gives 0.5 -> 1 and 2,3
  // gives 2.5 -> 3; blue 1,2 gives 1.5 -> 2 and 4,4 stays 4. So every exact half rounds up.
  EXPECT_EQ(bytes_of(out.get()), (std::vector<std::uint8_t>{15, 1, 2, 36, 3, 4}));
}

TEST(ResizeEngine, BilinearDoubling) {
  ImagePtr src(make_image(2, 1, 3, {100, 0, 255, 200, 255, 0}));
  BilinearFilter tent;
  ImagePtr out(scale_with(tent, src.get(), 4, 1));
  ASSERT_TRUE(out);
  // Weights 1 | .75 .25 | .25 .75 | 0 1; 191.25 -> 191 and 63.75 -> 64.
  EXPECT_EQ(bytes_of(out.get()),
            (std::vector<std::uint8_t>{100, 0, 255, 125, 64, 191, 175, 191, 64, 200, 255, 0}));
}

TEST(ResizeEngine, WideningRunsTheVerticalPassFirst) {
  // Pixel (1,1) of a 2x2 -> 4x4 tent enlargement: columns first give
  // round(.25) = 0 and round(.75) = 1, then round(.25 * 1) = 0; rows first
  // would give 1.
  ImagePtr src(make_image(2, 2, 3, {0, 0, 0, 0, 0, 0, 1, 1, 1, 3, 3, 3}));
  BilinearFilter tent;
  ImagePtr out(scale_with(tent, src.get(), 4, 4));
  ASSERT_TRUE(out);
  EXPECT_EQ(at(out.get(), 1, 1, 0), 0);
  // The far corner sits on source pixel (1,1) with weight 1 in both passes, so it copies 3
  // exactly.
  EXPECT_EQ(at(out.get(), 3, 3, 0), 3);
}

TEST(ResizeEngine, OnePixelEnlargedIsNineCopies) {
  // Every filter index below filter_number::count must spread a lone pixel unchanged, because
  // normalised weights over a single tap sum to 1 for any kernel; i % 3 and i / 3 walk x and y.
  for (unsigned f = 0; f < filter_number::count; ++f) {
    ImagePtr src(make_image(1, 1, 4, {12, 34, 56, 78}));
    ImagePtr out(scale_with(*make_filter(f), src.get(), 3, 3));
    ASSERT_TRUE(out);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(at(out.get(), i % 3, i / 3, 0), 12);
      EXPECT_EQ(at(out.get(), i % 3, i / 3, 3), 78);
    }
  }
}

TEST(ResizeEngine, SingleColumnShrinksAlongOneAxis) {
  // 1x5 -> 1x2 with the box filter: scale .4 widens the box to 1.25, and the
  // three taps of each span are normalised to a third each.
  ImagePtr src(make_image(1, 5, 3, {10, 0, 9, 20, 0, 9, 30, 0, 9, 40, 0, 9, 50, 0, 9}));
  BoxFilter box;
  ImagePtr out(scale_with(box, src.get(), 1, 2));
  ASSERT_TRUE(out);
  EXPECT_EQ(bytes_of(out.get()), (std::vector<std::uint8_t>{20, 0, 9, 40, 0, 9}));
  // 1x5 -> 3x5: each row becomes three copies of its pixel.
  ImagePtr wide(scale_with(box, src.get(), 3, 5));
  ASSERT_TRUE(wide);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(at(wide.get(), x, y, 0), 10 * (y + 1));
}

TEST(ResizeEngine, ExtremeShrinkToOnePixelIsTheMean) {
  // Red is 0 in columns 0..2499 and 200 in 2500..4999, while green and blue stay 0. The mean is
  // 2500 * 200 / 5000 = 100, which the single output only reaches if its box covers every column.
  std::vector<std::uint8_t> row(5000 * 3);
  for (int x = 0; x < 5000; ++x) row[x * 3] = x < 2500 ? 0 : 200;
  ImagePtr src(make_image(5000, 1, 3, row));
  BoxFilter box;
  ImagePtr out(scale_with(box, src.get(), 1, 1));
  ASSERT_TRUE(out);
  EXPECT_EQ(at(out.get(), 0, 0, 0), 100);
}

TEST(ResizeEngine, NegativeLobesAreClamped) {
  // A hard edge 0 0 255 255 enlarged four times with Lanczos rings: output
  // 4 sums to about -27.5 and output 11 to about 282.5.
  ImagePtr src(make_image(4, 1, 3, {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}));
  Lanczos3Filter lanczos;
  ImagePtr out(scale_with(lanczos, src.get(), 16, 1));
  ASSERT_TRUE(out);
  // The ends read 12 and 243 rather than the source's 0 and 255, so the ringing itself is kept and
  // only sums outside 0..255 are clamped.
  EXPECT_EQ(at(out.get(), 0, 0, 0), 12);
  EXPECT_EQ(at(out.get(), 4, 0, 0), 0);
  EXPECT_EQ(at(out.get(), 7, 0, 0), 89);
  EXPECT_EQ(at(out.get(), 11, 0, 0), 255);
  EXPECT_EQ(at(out.get(), 15, 0, 0), 243);
}

TEST(ResizeEngine, AlphaIsResampledAsItsOwnChannel) {
  ImagePtr src(make_noise(9, 7, 4, 3));
  unsigned char* p = imagecore::pixels(src.get());
  for (int i = 0; i < 9 * 7; ++i) p[i * 4 + 3] = 0;
  Lanczos3Filter lanczos;
  // All nine-by-seven alphas are zeroed first, so any weighted sum of alpha alone stays 0 while
  // colour leaking into alpha would not. 4x3 shrinks both axes, 20x15 enlarges both, and 20x2
  // enlarges one axis while shrinking the other.
  for (auto size : {std::make_pair(4u, 3u), std::make_pair(20u, 15u), std::make_pair(20u, 2u)}) {
    ImagePtr out(scale_with(lanczos, src.get(), size.first, size.second));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->d(), 4);
    for (unsigned i = 0; i < size.first * size.second; ++i)
      ASSERT_EQ(bytes_of(out.get())[i * 4 + 3], 0);
  }
}

TEST(ResizeEngine, SameSizeIsAnOwningCopy) {
  ImagePtr src(make_noise(5, 4, 3, 1));
  BoxFilter box;
  ImagePtr out(scale_with(box, src.get(), 5, 4));
  ASSERT_TRUE(out);
  // The copy owns a new array whose pointer differs from the source's while the bytes match.
  EXPECT_EQ(out->alloc_array, 1);
  EXPECT_NE(out->data()[0], src->data()[0]);
  EXPECT_EQ(bytes_of(out.get()), bytes_of(src.get()));
}

TEST(ResizeEngine, SingleChannelModeCopiesOneChannelIntoTheColours) {
  ImagePtr src(make_image(2, 1, 4, {10, 20, 30, 40, 50, 60, 70, 80}));
  BilinearFilter tent;
  ResizeEngine engine(&tent);
  engine.set_single_channel(true, 2);
  EXPECT_EQ(engine.channel, 2);
  ImagePtr out(engine.scale(src.get(), 4, 1));
  ASSERT_TRUE(out);
  // Blue feeds red, green and blue; alpha is resampled on its own.
  EXPECT_EQ(bytes_of(out.get()), (std::vector<std::uint8_t>{30, 30, 30, 40, 40, 40, 40, 50, 60, 60,
                                                            60, 70, 70, 70, 70, 80}));
  // Channel 7 lies past any pixel and is reset to 0; switching the mode off then keeps channel at
  // 0 even though 2 is passed.
  engine.set_single_channel(true, 7);
  EXPECT_EQ(engine.channel, 0);
  engine.set_single_channel(false, 2);
  EXPECT_FALSE(engine.single_channel);
  EXPECT_EQ(engine.channel, 0);
}

TEST(ResizeEngine, SingleChannelBeyondAnRgbPixelReadsZero) {
  ImagePtr src(make_uniform(3, 2, 3, {10, 20, 30}));
  BilinearFilter tent;
  ResizeEngine engine(&tent);
  engine.set_single_channel(true, 3);
  // Channel 3 is accepted, but on a three-byte pixel it is read as zero, so every output byte is
  // 0, alpha included.
  ImagePtr out(engine.scale(src.get(), 5, 3));
  ASSERT_TRUE(out);
  for (auto b : bytes_of(out.get())) ASSERT_EQ(b, 0);
}

TEST(ResizeEngine, RejectsWhatItCannotResample) {
  BoxFilter box;
  ResizeEngine engine(&box);
  EXPECT_EQ(engine.scale(nullptr, 4, 4), nullptr);
  ImagePtr empty(make_image(0, 3, 3, {}));
  EXPECT_EQ(engine.scale(empty.get(), 4, 4), nullptr);
  ImagePtr grey(make_uniform(4, 4, 1, {7}));
  EXPECT_EQ(engine.scale(grey.get(), 2, 2), nullptr);
  ImagePtr ga(make_uniform(4, 4, 2, {7, 8}));
  EXPECT_EQ(engine.scale(ga.get(), 2, 2), nullptr);
  ImagePtr rgb(make_uniform(4, 4, 3, {1, 2, 3}));
  EXPECT_EQ(engine.scale(rgb.get(), 0, 2), nullptr);
  EXPECT_EQ(engine.scale(rgb.get(), 2, 0), nullptr);
  // 65536 x 65536 x 3 bytes does not fit 32 bits: refused before allocating.
  EXPECT_EQ(engine.scale(rgb.get(), 65536, 65536), nullptr);
  // A width of 2^32 - 1 is refused as well, whatever the height.
  EXPECT_EQ(engine.scale(rgb.get(), 0xFFFFFFFFu, 2), nullptr);
}

}  // namespace
