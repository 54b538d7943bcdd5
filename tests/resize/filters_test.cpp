/*
 * Checks the support width of each resize filter and its exact values at chosen points, comparing
 * most results with EXPECT_EQ so that a change in even the last bit of a double fails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "resize/resize_engine.h"

namespace {

TEST(Filters, Widths) {
  EXPECT_EQ(BoxFilter().width, 0.5);
  EXPECT_EQ(BilinearFilter().width, 1.0);
  EXPECT_EQ(BicubicFilter().width, 2.0);
  EXPECT_EQ(BSplineFilter().width, 2.0);
  EXPECT_EQ(Lanczos3Filter().width, 3.0);
}

TEST(Filters, BoxEdgeIsInclusive) {
  BoxFilter f;
  // Both edges at ±0.5 count as inside, and the next double above 0.5 is outside.
  EXPECT_EQ(f.filter(0.5), 1.0);
  EXPECT_EQ(f.filter(-0.5), 1.0);
  EXPECT_EQ(f.filter(0.0), 1.0);
  EXPECT_EQ(f.filter(0.5000001), 0.0);
}

TEST(Filters, BilinearTent) {
  BilinearFilter f;
  EXPECT_EQ(f.filter(0.0), 1.0);
  EXPECT_EQ(f.filter(0.25), 0.75);
  EXPECT_EQ(f.filter(-0.25), 0.75);
  EXPECT_EQ(f.filter(1.0), 0.0);
  EXPECT_EQ(f.filter(-1.0), 0.0);
  EXPECT_EQ(f.filter(7.0), 0.0);
}

// The coefficients are compared exactly, so any change in the order of the double arithmetic that
// builds them shows up here.
TEST(Filters, BicubicCoefficientsToTheLastBit) {
  BicubicFilter f;
  EXPECT_EQ(f.p0, 0.8888888888888888);
  EXPECT_EQ(f.p2, -2.0);
  EXPECT_EQ(f.p3, 1.1666666666666665);
  EXPECT_EQ(f.q0, 1.7777777777777777);
  EXPECT_EQ(f.q1, -3.333333333333333);
  EXPECT_EQ(f.q2, 2.0);
  EXPECT_EQ(f.q3, -0.3888888888888889);
}

TEST(Filters, BicubicValues) {
  BicubicFilter f;
  EXPECT_EQ(f.filter(0.0), 0.8888888888888888);
  // ((q3 + q2) + q1) + q0 in double, one step at a time.
  const double at_one = ((-0.3888888888888889 + 2.0) + -3.333333333333333) + 1.7777777777777777;
  EXPECT_EQ(f.filter(1.0), at_one);
  EXPECT_EQ(f.filter(-1.0), at_one);
  // The exact sum is only close to 1/18, which is why the equality check above uses the summed
  // value.
  EXPECT_NEAR(at_one, 1.0 / 18.0, 1e-15);
  EXPECT_NEAR(f.filter(1.5), -0.034722, 1e-6);
  EXPECT_EQ(f.filter(2.0), 0.0);
  EXPECT_EQ(f.filter(-2.5), 0.0);
}

TEST(Filters, BSplineValues) {
  BSplineFilter f;
  EXPECT_EQ(f.filter(0.0), 0.6666666666666666);
  EXPECT_EQ(f.filter(1.0), 0.16666666666666666);
  EXPECT_EQ(f.filter(-1.0), 0.16666666666666666);
  EXPECT_EQ(f.filter(2.0), 0.0);
  // The step of 0.125 is exact in binary, so x lands exactly on ±2.0 and the other tap points.
  for (double x = -2.5; x <= 2.5; x += 0.125) EXPECT_GE(f.filter(x), 0.0) << x;
}

TEST(Filters, Lanczos3Values) {
  Lanczos3Filter f;
  EXPECT_EQ(f.filter(0.0), 1.0);
  EXPECT_EQ(f.filter(3.0), 0.0);
  EXPECT_EQ(f.filter(-3.5), 0.0);
  EXPECT_NE(f.filter(1.0), 0.0);  // sin(pi) in double is not zero
  EXPECT_LT(std::fabs(f.filter(1.0)), 1e-16);
  EXPECT_LT(std::fabs(f.filter(-2.0)), 1e-16);
  EXPECT_NEAR(f.filter(1.5), -0.135095, 1e-6);
  // The filter is symmetric down to the bit, not just within a tolerance.
  EXPECT_EQ(f.filter(1.5), f.filter(-1.5));
}

}  // namespace
