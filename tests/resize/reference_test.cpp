// The engine against a slow, literal reading of the resampling rules: one
// filter call per tap and pixel, no tables shared between pixels, no
// vectors. Small odd sizes, every filter, both depths, one and several
// threads.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "resize/filter_numbers.h"
#include "resize/resize_engine.h"
#include "tests/support/guards.h"
#include "tests/support/reference_resample.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::reference_pass;
using testing_support::reference_scale;

struct Case {
  unsigned filter;
  int depth;
  unsigned sw, sh, W, H;
  int threads;
};

const char* const filter_names[filter_number::count] = {"box", "bilinear", "bicubic", "lanczos3",
                                                        "bspline"};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << filter_names[c.filter] << "_d" << c.depth << "_" << c.sw << "x" << c.sh << "_to_"
            << c.W << "x" << c.H << "_t" << c.threads;
}

class EngineAgainstReference : public ::testing::TestWithParam<Case> {};

TEST_P(EngineAgainstReference, SameBytes) {
  const Case c = GetParam();
  const testing_support::ThreadCount threads(c.threads);
  imagecore::ImagePtr src(testing_support::make_noise(c.sw, c.sh, c.depth, c.sw * 31 + c.sh));
  const auto f = make_filter(c.filter);
  ResizeEngine engine(f.get());
  imagecore::ImagePtr out(engine.scale(src.get(), c.W, c.H));
  ASSERT_TRUE(out);
  ASSERT_EQ(out->w(), int(c.W));
  ASSERT_EQ(out->h(), int(c.H));
  ASSERT_EQ(out->d(), c.depth);
  const Bytes expected =
      reference_scale(*f, testing_support::bytes_of(src.get()), c.sw, c.sh, c.depth, c.W, c.H);
  EXPECT_EQ(testing_support::bytes_of(out.get()), expected);
}

// Each size (source w, h, target W, H) with every filter, both depths, on 1
// and 3 threads.
template <std::size_t N>
std::vector<Case> every_filter_and_depth(const unsigned (&sizes)[N][4]) {
  std::vector<Case> cases;
  for (unsigned filter = 0; filter < filter_number::count; ++filter)
    for (int depth : {3, 4})
      for (const auto& s : sizes)
        for (int threads : {1, 3})
          cases.push_back({filter, depth, s[0], s[1], s[2], s[3], threads});
  return cases;
}

std::vector<Case> all_cases() {
  // 41 x 9 -> 5 x 3 and 40 x 7 -> 9 x 7 shrink far enough that the spans
  // read each source pixel about once, which takes the other path of the
  // horizontal pass. Rows of 9000 pixels are widened a chunk of columns at
  // a time, and 20000 -> 5 has spans too wide for a chunk.
  const unsigned sizes[][4] = {{7, 5, 3, 2},  {7, 5, 17, 11},     {7, 5, 3, 11},   {7, 5, 17, 2},
                               {7, 5, 7, 9},  {7, 5, 13, 5},      {1, 1, 5, 3},    {13, 1, 4, 1},
                               {1, 13, 1, 4}, {31, 9, 1, 1},      {9, 31, 23, 3},  {41, 9, 5, 3},
                               {40, 7, 9, 7}, {9000, 2, 9100, 3}, {20000, 2, 5, 1}};
  return every_filter_and_depth(sizes);
}

INSTANTIATE_TEST_SUITE_P(AllFilters, EngineAgainstReference, ::testing::ValuesIn(all_cases()),
                         ::testing::PrintToStringParamName());

// The public passes on their own and, where the width grows, one after the
// other in one go, on buffers of exactly the stated size:
// every destination byte is written (two different sentinels give the same
// bytes), the guard byte after the destination stays, and no source byte
// past the end is read (the sanitizer build watches the source's end).
class PassesAgainstReference : public ::testing::TestWithParam<Case> {};

TEST_P(PassesAgainstReference, WriteEveryByteAndNothingMore) {
  const Case c = GetParam();
  const testing_support::ThreadCount threads(c.threads);
  const auto f = make_filter(c.filter);
  const ResizeEngine engine(f.get());
  imagecore::ImagePtr noise(testing_support::make_noise(c.sw, c.sh, c.depth, c.sh * 7 + c.sw));
  const Bytes src = testing_support::bytes_of(noise.get());
  constexpr std::uint8_t guard = 0x3C;
  const auto run = [&](bool horizontal, std::uint8_t sentinel) {
    const std::size_t size =
        (horizontal ? std::size_t(c.W) * c.sh : std::size_t(c.sw) * c.H) * c.depth;
    Bytes dst(size + 1, sentinel);
    dst[size] = guard;
    if (horizontal)
      engine.horizontal_pass(src.data(), c.sh, c.sw, c.depth, dst.data(), c.W);
    else
      engine.vertical_pass(src.data(), c.sw, c.sh, c.depth, dst.data(), c.H);
    EXPECT_EQ(dst[size], guard);
    dst.pop_back();
    return dst;
  };
  for (bool horizontal : {true, false}) {
    const Bytes first = run(horizontal, 0x00);
    EXPECT_EQ(run(horizontal, 0xFF), first) << (horizontal ? "horizontal" : "vertical");
    const Bytes expected = horizontal ? reference_pass(*f, src, c.sw, c.W, c.sh, c.depth, true)
                                      : reference_pass(*f, src, c.sh, c.H, c.sw, c.depth, false);
    EXPECT_EQ(first, expected) << (horizontal ? "horizontal" : "vertical");
  }
  if (c.W > c.sw && c.H != c.sh) {
    Bytes heightened(std::size_t(c.sw) * c.H * c.depth);
    Bytes both(std::size_t(c.W) * c.H * c.depth + 1, guard);
    engine.vertical_then_horizontal(src.data(), c.sw, c.sh, c.depth, heightened.data(), both.data(),
                                    c.W, c.H);
    EXPECT_EQ(both.back(), guard);
    both.pop_back();
    EXPECT_EQ(both, reference_scale(*f, src, c.sw, c.sh, c.depth, c.W, c.H)) << "both";
  }
}

// 41 x 70 -> 5 x 67 and 13 x 40 -> 40 x 101 run to more rows than threads
// take at a time, ending on a shorter piece: each piece's last group of rows
// reads its last source pixel without running into the next piece's rows.
std::vector<Case> pass_cases() {
  const unsigned sizes[][4] = {{7, 5, 3, 2},       {7, 5, 17, 11},  {1, 1, 4, 3},
                               {41, 9, 5, 3},      {40, 7, 9, 7},   {3, 40, 1, 9},
                               {9000, 2, 9100, 3}, {41, 70, 5, 67}, {13, 40, 40, 101}};
  return every_filter_and_depth(sizes);
}

INSTANTIATE_TEST_SUITE_P(AllFilters, PassesAgainstReference, ::testing::ValuesIn(pass_cases()),
                         ::testing::PrintToStringParamName());

// Sums are turned into bytes four lanes at a time, a row's pixels packed a
// depth apart. Columns and rows alternating between 0 and 255 drive the
// sums of the negative-lobed filters below 0 and above 255, and the sizes
// leave every remainder of pixels after whole groups of four, on 1, 2, 3
// and 7 threads.
class ConversionAgainstReference : public ::testing::TestWithParam<Case> {};

TEST_P(ConversionAgainstReference, SumsOutOfRangeAndEveryRemainder) {
  const Case c = GetParam();
  const testing_support::ThreadCount threads(c.threads);
  const auto f = make_filter(c.filter);
  const ResizeEngine engine(f.get());
  Bytes src(std::size_t(c.sw) * c.sh * c.depth);
  for (std::size_t i = 0; i < src.size(); ++i)
    src[i] = ((i / c.depth) % c.sw + (i / c.depth) / c.sw) % 2 ? 255 : 0;
  Bytes across(std::size_t(c.W) * c.sh * c.depth), down(std::size_t(c.sw) * c.H * c.depth);
  engine.horizontal_pass(src.data(), c.sh, c.sw, c.depth, across.data(), c.W);
  engine.vertical_pass(src.data(), c.sw, c.sh, c.depth, down.data(), c.H);
  EXPECT_EQ(across, reference_pass(*f, src, c.sw, c.W, c.sh, c.depth, true));
  EXPECT_EQ(down, reference_pass(*f, src, c.sh, c.H, c.sw, c.depth, false));
}

std::vector<Case> conversion_cases() {
  std::vector<Case> cases;
  for (unsigned filter : {filter_number::bilinear, filter_number::bicubic, filter_number::lanczos3})
    for (int depth : {3, 4})
      for (unsigned size = 5; size <= 12; ++size)
        for (int threads : {1, 2, 3, 7})
          cases.push_back({filter, depth, 4, 5, size, size + 3, threads});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Enlargements, ConversionAgainstReference,
                         ::testing::ValuesIn(conversion_cases()),
                         ::testing::PrintToStringParamName());

// Spans of one to four taps, the counts both passes unroll, clipped at the
// picture's edges, over rows that leave a short last group of four and rows
// whose bytes leave every remainder after runs of sixteen: enlargements,
// one-pixel-wide and one-pixel-tall sources, shrinks by less than two,
// whose spans still overlap, and rows longer than a strip of the vertical
// pass over more source rows than it keeps widened at once.
std::vector<Case> short_span_cases() {
  const unsigned sizes[][4] = {{37, 9, 101, 27}, {13, 9, 40, 27},  {40, 9, 41, 27},
                               {1, 9, 7, 27},    {9, 1, 27, 7},    {1, 1, 6, 5},
                               {40, 31, 27, 21}, {23, 17, 13, 11}, {350, 12, 351, 31}};
  std::vector<Case> cases;
  for (unsigned filter : {filter_number::box, filter_number::bilinear, filter_number::bicubic})
    for (int depth : {3, 4})
      for (const auto& s : sizes)
        for (int threads : {1, 2, 3, 7})
          cases.push_back({filter, depth, s[0], s[1], s[2], s[3], threads});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ShortSpans, ConversionAgainstReference,
                         ::testing::ValuesIn(short_span_cases()),
                         ::testing::PrintToStringParamName());

// A filter whose weights, taken as they are where they sum to exactly 1,
// make sums far outside the int range: whole numbers that big must still be
// clamped to 255 and 0 rather than wrap. Centres fall at 0.25 and 0.75 of a
// source pixel when doubling, where the weights are -1e9 and 1e9 + 1.
class SteepFilter : public GenericFilter {
 public:
  SteepFilter() : GenericFilter(1.0) {}
  double filter(double x) const override {
    if (std::fabs(x) >= 1.0) return 0.0;
    return x < 0.0 ? 1e9 + 1.0 : -1e9;
  }
};

TEST(SumsBeyondTheIntRange, AreClampedAsBytes) {
  SteepFilter steep;
  const ResizeEngine engine(&steep);
  // Output 0 is pixel 0 alone (its one weight renormalised to 1), outputs 1
  // and 2 are -1e9 p0 + (1e9 + 1) p1: +1e11, -1e11 and exactly 7; output 3
  // is -1e9 p1. Six rows across and six columns down fill whole vectors.
  const std::uint8_t pixels[2][4] = {{100, 200, 7, 255}, {200, 100, 7, 255}};
  const std::uint8_t expected[4][4] = {
      {100, 200, 7, 255}, {255, 0, 7, 255}, {255, 0, 7, 255}, {0, 0, 0, 0}};
  constexpr unsigned lines = 6;
  for (int depth : {3, 4})
    for (int threads : {1, 2}) {
      const testing_support::ThreadCount count(threads);
      Bytes across_src, across_want, down_src, down_want;
      for (unsigned line = 0; line < lines; ++line) {
        for (const auto& p : pixels) across_src.insert(across_src.end(), p, p + depth);
        for (const auto& p : expected) across_want.insert(across_want.end(), p, p + depth);
      }
      for (const auto& p : pixels)
        for (unsigned line = 0; line < lines; ++line) down_src.insert(down_src.end(), p, p + depth);
      for (const auto& p : expected)
        for (unsigned line = 0; line < lines; ++line)
          down_want.insert(down_want.end(), p, p + depth);
      Bytes across(across_want.size()), down(down_want.size());
      engine.horizontal_pass(across_src.data(), lines, 2, depth, across.data(), 4);
      engine.vertical_pass(down_src.data(), lines, 2, depth, down.data(), 4);
      EXPECT_EQ(across, across_want) << "depth " << depth << ", " << threads << " threads";
      EXPECT_EQ(down, down_want) << "depth " << depth << ", " << threads << " threads";
    }
}

}  // namespace
