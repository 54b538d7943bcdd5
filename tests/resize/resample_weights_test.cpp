/*
 * Builds ResampleWeights tables from a filter, an output length and a source length, and checks
 * each output's first and last source tap and its weights, including zero taps, normalisation and
 * reads outside the table.
 */
#include <gtest/gtest.h>

#include "resize/filter_numbers.h"
#include "resize/resize_engine.h"

namespace {

// Four source pixels shrink to two. Each span reads a window of three taps, but only two are
// non-zero, and a zero tap is kept at the end of the first span and at the start of the second.
TEST(ResampleWeights, BoxFourToTwoKeepsItsZeroTaps) {
  BoxFilter box;
  ResampleWeights t(box, 2, 4);
  EXPECT_EQ(t.window, 3);
  EXPECT_EQ(t.length, 2u);
  EXPECT_EQ(t.first(0), 0);
  EXPECT_EQ(t.last(0), 2);
  EXPECT_EQ(t.weight(0, 0), 0.5);
  EXPECT_EQ(t.weight(0, 1), 0.5);
  EXPECT_EQ(t.weight(0, 2), 0.0);
  EXPECT_EQ(t.first(1), 1);
  EXPECT_EQ(t.last(1), 3);
  EXPECT_EQ(t.weight(1, 0), 0.0);
  EXPECT_EQ(t.weight(1, 1), 0.5);
  EXPECT_EQ(t.weight(1, 2), 0.5);
}

TEST(ResampleWeights, BilinearTwoToFourNormalisesAndDropsTrailingZeros) {
  BilinearFilter tent;
  ResampleWeights t(tent, 4, 2);
  EXPECT_EQ(t.window, 3);
  // 0.75 normalised: 0.75 * (1 / 0.75) rounds to exactly 1.0.
  EXPECT_EQ(t.first(0), 0);
  EXPECT_EQ(t.last(0), 0);
  EXPECT_EQ(t.weight(0, 0), 1.0);
  EXPECT_EQ(t.first(1), 0);
  EXPECT_EQ(t.last(1), 1);
  EXPECT_EQ(t.weight(1, 0), 0.75);
  EXPECT_EQ(t.weight(1, 1), 0.25);
  EXPECT_EQ(t.weight(2, 0), 0.25);
  EXPECT_EQ(t.weight(2, 1), 0.75);
  // Only trailing zeros go: the leading zero tap of the last span stays.
  EXPECT_EQ(t.first(3), 0);
  EXPECT_EQ(t.last(3), 1);
  EXPECT_EQ(t.weight(3, 0), 0.0);
  EXPECT_EQ(t.weight(3, 1), 1.0);
}

// Output 4 lies past the table and tap 3 lies past the window of three, so both read as zero and
// neither fails.
TEST(ResampleWeights, OutOfTableReadsZero) {
  BilinearFilter tent;
  ResampleWeights t(tent, 4, 2);
  EXPECT_EQ(t.weight(4, 0), 0.0);
  EXPECT_EQ(t.weight(1, 3), 0.0);
}

// With one source pixel, every filter's one weight renormalises to exactly 1.
TEST(ResampleWeights, OnePixelSourceGivesSingleUnitTaps) {
  for (unsigned f = 0; f < filter_number::count; ++f) {
    ResampleWeights t(*make_filter(f), 3, 1);
    for (unsigned i = 0; i < 3; ++i) {
      EXPECT_EQ(t.first(i), 0) << f;
      EXPECT_EQ(t.last(i), 0) << f;
      EXPECT_EQ(t.weight(i, 0), 1.0) << f;
    }
  }
}

TEST(ResampleWeights, ExtremeShrinkHasEveryTapInOneSpan) {
  BoxFilter box;
  // Shrinking 5000 pixels to one makes a single span that covers source pixels 0 through 4999.
  ResampleWeights t(box, 1, 5000);
  EXPECT_EQ(t.first(0), 0);
  EXPECT_EQ(t.last(0), 4999);
}

}  // namespace
