// Alpha maps and opacity against hand-worked pixels and a slow, literal
// reading of their rules, one pixel at a time.

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/guards.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::bytes_of;
using testing_support::make_image;
using testing_support::make_noise;
using Bytes = std::vector<std::uint8_t>;

// Checks the rule, kept by limited, that a not-a-number factor counts as 1.
const float nan_factor = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// The factor limited to 0..1; one that is not a number counts as 1.
float limited(float f) {
  if (std::isnan(f)) return 1.0f;
  if (f < 0) return 0.0f;
  if (f > 1) return 1.0f;
  return f;
}

std::uint8_t scaled(int v, float factor) {
  // The product is truncated toward zero, not rounded: the mean 21 at factor 0.5 gives 10.5 -> 10,
  // and alpha 7 gives 3.5 -> 3.
  return std::uint8_t(int(std::trunc(float(v) * limited(factor))));
}

// Holds a map made by the operations (new[]) until the test ends.
struct Map {
  // Owns the array the operation hands back and frees it with delete[]; first copies its first n
  // bytes, or gives nothing when no array was set.
  unsigned char* bytes = nullptr;
  ~Map() { delete[] bytes; }
  Bytes first(std::size_t n) const { return bytes ? Bytes(bytes, bytes + n) : Bytes(); }
};

// A marker address that is never read; a test sets the output pointer to it and then compares, to
// see whether an operation assigned the pointer.
unsigned char* const untouched = reinterpret_cast<unsigned char*>(0x1);

// Images every alpha operation turns away: none, no pixels, too few or too
// many bytes a pixel.
struct Rejected {
  ImagePtr zero_wide{make_image(0, 4, 3, {})};
  ImagePtr zero_high{make_image(4, 0, 4, {})};
  // Has a size and depth but no pixel array.
  Fl_RGB_Image no_array{nullptr, 2, 2, 3, 0};
  ImagePtr grey_alpha{testing_support::make_uniform(2, 2, 2, {9, 9})};
  ImagePtr five{testing_support::make_uniform(2, 2, 5, {9, 9, 9, 9, 9})};
  std::vector<Fl_RGB_Image*> all() {
    return {nullptr, zero_wide.get(), zero_high.get(), &no_array, grey_alpha.get(), five.get()};
  }
};

TEST(AlphaMap, HandWorkedPixels) {
  ImagePtr rgb(make_image(1, 1, 3, {10, 20, 33}));
  // RGB pixels map to their channel mean (10 + 20 + 33) / 3 = 21 times the limited factor: 2 and
  // +inf clamp to 1 -> 21, 0.5 gives 10, -1, -0 and -inf give 0, and NaN counts as 1.
  const std::pair<float, int> factors[] = {{1.0f, 21}, {0.5f, 10}, {2.0f, 21}, {-1.0f, 0},
                                           {-0.0f, 0}, {inf, 21},  {-inf, 0},  {nan_factor, 21}};
  for (const auto& f : factors) {
    SCOPED_TRACE(::testing::Message() << "factor " << f.first);
    Map map;
    EXPECT_EQ(rgbtools::make_alpha_map(map.bytes, rgb.get(), f.first), 1u);
    EXPECT_EQ(map.first(1), Bytes{std::uint8_t(f.second)});
  }
  ImagePtr rgba(make_image(2, 1, 4, {1, 2, 3, 200, 250, 250, 250, 7}));
  Map map;
  // For RGBA the map takes alpha and ignores colour, so the 250s play no part: 200 * 0.5 = 100 and
  // 7 * 0.5 = 3.5 -> 3. The return value is the pixel count.
  EXPECT_EQ(rgbtools::make_alpha_map(map.bytes, rgba.get(), 0.5f), 2u);
  EXPECT_EQ(map.first(2), (Bytes{100, 3}));
}

TEST(AlphaMap, RejectionLeavesTheCallersPointer) {
  Rejected rejected;
  for (Fl_RGB_Image* img : rejected.all()) {
    unsigned char* out = untouched;
    // Each rejection returns 0 and leaves the caller's pointer as it was.
    EXPECT_EQ(rgbtools::make_alpha_map(out, img, 1.0f), 0u);
    EXPECT_EQ(out, untouched);
  }
}

TEST(FlatAlphaMap, HoldsTheLevelItself) {
  for (int level : {0, 1, 77, 128, 254, 255}) {
    const testing_support::ThreadCount threads(3);
    Map map;
    // 37 * 11 = 407 bytes, each equal to the level, including both ends 0 and 255.
    EXPECT_EQ(rgbtools::make_flat_alpha_map(map.bytes, 37, 11, std::uint8_t(level)), 37u * 11);
    EXPECT_EQ(map.first(37 * 11), Bytes(37 * 11, std::uint8_t(level))) << level;
  }
}

TEST(FlatAlphaMap, SameBytesAtEveryThreadCount) {
  for (int t : {1, 2, 3, 7}) {
    const testing_support::ThreadCount threads(t);
    Map map;
    EXPECT_EQ(rgbtools::make_flat_alpha_map(map.bytes, 1001, 3, 200), 3003u);
    EXPECT_EQ(map.first(3003), Bytes(3003, 200)) << t << " threads";
  }
}

TEST(FlatAlphaMap, EmptyMapIsStillAnArray) {
  // A zero count returns 0 yet still replaces the pointer with an array that Map frees. In 0 by
  // 2^32 - 1 the zero side wins, so that size is not refused the way an overflowing product is.
  for (const auto& s : {std::pair<unsigned, unsigned>{0, 5}, {5, 0}, {0, 0xFFFFFFFFu}}) {
    Map map;
    map.bytes = untouched;
    EXPECT_EQ(rgbtools::make_flat_alpha_map(map.bytes, s.first, s.second, 9), 0u);
    EXPECT_NE(map.bytes, untouched);
  }
}

// A count that cannot be returned in 32 bits is never allocated.
TEST(FlatAlphaMap, RefusesCountsPast32Bits) {
  // 65536 * 65536 = 2^32 and (2^32 - 1) * 2 both exceed 32 bits, so each returns 0 and leaves the
  // pointer untouched.
  const std::pair<unsigned, unsigned> sizes[] = {
      {65536, 65536}, {0xFFFFFFFFu, 2}, {0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const auto& s : sizes) {
    unsigned char* out = untouched;
    EXPECT_EQ(rgbtools::make_flat_alpha_map(out, s.first, s.second, 255), 0u);
    EXPECT_EQ(out, untouched);
  }
}

TEST(WithOpacity, HandWorkedPixels) {
  ImagePtr rgb(make_image(1, 1, 3, {1, 2, 3}));
  // An RGB source gains an alpha of 255 * 0.5 = 127.5 -> 127; an RGBA one has its own alpha
  // scaled, with 2 clamped to 1 and NaN counted as 1.
  ImagePtr half(rgbtools::with_opacity(rgb.get(), 0.5f));
  ASSERT_TRUE(half);
  EXPECT_EQ(half->d(), 4);
  EXPECT_EQ(bytes_of(half.get()), (Bytes{1, 2, 3, 127}));
  ImagePtr rgba(make_image(1, 1, 4, {1, 2, 3, 200}));
  ImagePtr halved(rgbtools::with_opacity(rgba.get(), 0.5f));
  EXPECT_EQ(bytes_of(halved.get()), (Bytes{1, 2, 3, 100}));
  ImagePtr doubled(rgbtools::with_opacity(rgba.get(), 2.0f));
  EXPECT_EQ(bytes_of(doubled.get()), (Bytes{1, 2, 3, 200}));
  ImagePtr not_a_number(rgbtools::with_opacity(rgba.get(), nan_factor));
  EXPECT_EQ(bytes_of(not_a_number.get()), (Bytes{1, 2, 3, 200}));
}

TEST(WithAlphaMap, CountOtherThanThePixelsKeepsTheImagesAlpha) {
  ImagePtr rgb(make_image(2, 1, 3, {1, 2, 3, 4, 5, 6}));
  ImagePtr rgba(make_image(2, 1, 4, {1, 2, 3, 40, 5, 6, 7, 80}));
  const unsigned char map[] = {11, 22, 33};
  // The map replaces alpha only when its count equals the pixel count, 2. Counts 1 and 3 give 255
  // for an RGB source and keep an RGBA source's own alpha.
  for (int count : {1, 3}) {
    ImagePtr a(rgbtools::with_alpha_map(rgb.get(), map, count));
    EXPECT_EQ(bytes_of(a.get()), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
    ImagePtr b(rgbtools::with_alpha_map(rgba.get(), map, count));
    EXPECT_EQ(bytes_of(b.get()), (Bytes{1, 2, 3, 40, 5, 6, 7, 80}));
  }
  ImagePtr c(rgbtools::with_alpha_map(rgb.get(), map, 2));
  EXPECT_EQ(bytes_of(c.get()), (Bytes{1, 2, 3, 11, 4, 5, 6, 22}));
}

TEST(OpacityInPlace, HandWorkedPixels) {
  ImagePtr rgb(make_image(1, 1, 3, {200, 100, 51}));
  // On RGB the colours themselves are scaled: 51 * 0.5 = 25.5 -> 25. On RGBA only alpha changes,
  // 201 -> 100.5 -> 100; NaN then leaves it, and -3 clamps to 0.
  rgbtools::opacity_inplace(rgb.get(), 0.5f);
  EXPECT_EQ(bytes_of(rgb.get()), (Bytes{100, 50, 25}));
  ImagePtr rgba(make_image(1, 1, 4, {200, 100, 51, 201}));
  rgbtools::opacity_inplace(rgba.get(), 0.5f);
  EXPECT_EQ(bytes_of(rgba.get()), (Bytes{200, 100, 51, 100}));
  rgbtools::opacity_inplace(rgba.get(), nan_factor);
  EXPECT_EQ(bytes_of(rgba.get()), (Bytes{200, 100, 51, 100}));
  rgbtools::opacity_inplace(rgba.get(), -3.0f);
  EXPECT_EQ(bytes_of(rgba.get()), (Bytes{200, 100, 51, 0}));
}

TEST(Opacity, RejectedImagesGiveNothingAndStayAsTheyWere) {
  Rejected rejected;
  const unsigned char map[4] = {1, 2, 3, 4};
  for (Fl_RGB_Image* img : rejected.all()) {
    EXPECT_EQ(rgbtools::with_opacity(img, 0.5f), nullptr);
    EXPECT_EQ(rgbtools::with_alpha_map(img, map, 4), nullptr);
    rgbtools::opacity_inplace(img, 0.5f);
  }
  // The in-place call must not have touched them: 2 * 2 * 2 = 8 and 2 * 2 * 5 = 20 bytes, all
  // still 9.
  EXPECT_EQ(bytes_of(rejected.grey_alpha.get()), Bytes(8, 9));
  EXPECT_EQ(bytes_of(rejected.five.get()), Bytes(20, 9));
}

// An RGB image just inside 32 bits would need an RGBA copy past them. Its
// array is never read, so one byte stands for the whole picture.
TEST(Opacity, RefusesCopiesPast32Bits) {
  unsigned char byte = 0;
  Fl_RGB_Image huge(&byte, 40000, 30000, 3, 0);
  EXPECT_EQ(rgbtools::with_opacity(&huge, 0.5f), nullptr);
  // A null map with count 0 gives back a plain copy for an image of ordinary size, so this null
  // comes from the size check alone.
  EXPECT_EQ(rgbtools::with_alpha_map(&huge, nullptr, 0), nullptr);
}

enum class Op { alpha_map, with_opacity, with_alpha_map, opacity_inplace };

// Indexed by the Op value, so its order must follow the enumerators.
const char* const op_names[] = {"alpha_map", "with_opacity", "with_alpha_map", "opacity_inplace"};

struct Case {
  Op op;
  unsigned w, h, d;
  int threads;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  // Gives names such as with_opacity_7x5_d4_t3, made only of letters, digits and underscores as
  // test parameter names require.
  return os << op_names[int(c.op)] << "_" << c.w << "x" << c.h << "_d" << c.d << "_t" << c.threads;
}

// Each rule read literally, one pixel at a time. `factor` scales; `count` is
// with_alpha_map's.
Bytes reference(const Case& c, const Bytes& src, float factor, const Bytes& map, int count) {
  const std::size_t pixels = std::size_t(c.w) * c.h;
  Bytes out;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* s = &src[i * c.d];
    const int alpha = c.d == 4 ? s[3] : 255;
    switch (c.op) {
      case Op::alpha_map:
        // For RGB the three channels are summed and divided as integers before scaling, so 10 + 20
        // + 34 = 64 gives 21, not 21.33.
        out.push_back(c.d == 3 ? scaled((s[0] + s[1] + s[2]) / 3, factor) : scaled(s[3], factor));
        break;
      case Op::with_opacity:
        out.insert(out.end(), {s[0], s[1], s[2], scaled(alpha, factor)});
        break;
      case Op::with_alpha_map: {
        // A negative count is tested before the widening cast; the pixel count is widened to
        // match, so INT_MIN or -pixels never compares equal.
        const bool replace = count >= 0 && std::uint64_t(count) == pixels;
        out.insert(out.end(), {s[0], s[1], s[2], std::uint8_t(replace ? map[i] : alpha)});
        break;
      }
      case Op::opacity_inplace:
        // RGBA scales only alpha and keeps colour; RGB has no alpha, so all three colour bytes are
        // scaled.
        if (c.d == 4)
          out.insert(out.end(), {s[0], s[1], s[2], scaled(s[3], factor)});
        else
          out.insert(out.end(), {scaled(s[0], factor), scaled(s[1], factor), scaled(s[2], factor)});
        break;
    }
  }
  return out;
}

void check(const Case& c, float factor, int count) {
  // The seed follows the size and depth, so each case draws different noise; the map is separate
  // one-byte noise of the same size.
  ImagePtr img(make_noise(c.w, c.h, c.d, c.w * 7 + c.h + c.d));
  const Bytes src = bytes_of(img.get());
  const Bytes map = bytes_of(make_noise(c.w, c.h, 1, 99).get());
  const Bytes expected = reference(c, src, factor, map, count);
  switch (c.op) {
    case Op::alpha_map: {
      Map out;
      ASSERT_EQ(rgbtools::make_alpha_map(out.bytes, img.get(), factor), c.w * c.h);
      EXPECT_EQ(out.first(c.w * c.h), expected);
      break;
    }
    case Op::with_opacity:
    case Op::with_alpha_map: {
      ImagePtr out(c.op == Op::with_opacity
                       ? rgbtools::with_opacity(img.get(), factor)
                       : rgbtools::with_alpha_map(img.get(), map.data(), count));
      ASSERT_TRUE(out);
      ASSERT_EQ(out->w(), int(c.w));
      ASSERT_EQ(out->h(), int(c.h));
      ASSERT_EQ(out->d(), 4);
      EXPECT_EQ(bytes_of(out.get()), expected);
      break;
    }
    case Op::opacity_inplace:
      rgbtools::opacity_inplace(img.get(), factor);
      EXPECT_EQ(bytes_of(img.get()), expected);
      // Returns early because the in-place form is meant to change the source, which the final
      // check would reject.
      return;
  }
  EXPECT_EQ(bytes_of(img.get()), src) << "the source stays";
}

class AlphaAgainstReference : public ::testing::TestWithParam<Case> {};

TEST_P(AlphaAgainstReference, SameBytes) {
  const Case& c = GetParam();
  const testing_support::ThreadCount threads(c.threads);
  if (c.op == Op::with_alpha_map) {
    const int pixels = int(c.w * c.h);
    // Counts equal to the pixel count, one off on either side, negated, and INT_MIN; for a 1x1
    // image, pixels - 1 is 0.
    for (int count : {pixels, pixels - 1, pixels + 1, -pixels, INT_MIN}) {
      SCOPED_TRACE(::testing::Message() << "count " << count);
      check(c, 0, count);
    }
    return;
  }
  // Factors inside 0..1 (0.3 is inexact in float, 0.999 is just under 1), above 1, negative, and
  // NaN.
  for (float factor : {0.5f, 0.3f, 0.999f, 1.7f, -0.2f, nan_factor}) {
    SCOPED_TRACE(::testing::Message() << "factor " << factor);
    check(c, factor, 0);
  }
}

std::vector<Case> reference_cases() {
  // Each op gets 7 sizes by 2 depths by 2 thread counts, 28 cases, plus 4 for uneven splits, so 32
  // per op and 128 in all.
  const unsigned sizes[][2] = {{1, 1}, {5, 1}, {6, 1}, {10, 1}, {7, 5}, {13, 11}, {1031, 3}};
  std::vector<Case> cases;
  for (Op op : {Op::alpha_map, Op::with_opacity, Op::with_alpha_map, Op::opacity_inplace}) {
    for (const auto& s : sizes)
      for (unsigned d : {3u, 4u})
        for (int threads : {1, 3}) cases.push_back({op, s[0], s[1], d, threads});
    // Thread counts that split the pixels unevenly, some with nothing to do.
    for (int threads : {2, 7}) {
      cases.push_back({op, 1031, 3, 3, threads});
      cases.push_back({op, 2, 3, 4, threads});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Alpha, AlphaAgainstReference, ::testing::ValuesIn(reference_cases()),
                         ::testing::PrintToStringParamName());

TEST(WithAlphaMap, NullMapOrExtremeCountsKeepTheImagesAlpha) {
  ImagePtr rgba(make_image(2, 1, 4, {1, 2, 3, 40, 5, 6, 7, 80}));
  const unsigned char map[] = {11, 22};
  // A null map keeps the image's alpha even when the count matches the two pixels, and so do
  // counts INT_MIN, -2, 0 and INT_MAX.
  ImagePtr none(rgbtools::with_alpha_map(rgba.get(), nullptr, 2));
  EXPECT_EQ(bytes_of(none.get()), bytes_of(rgba.get()));
  for (int count : {INT_MIN, -2, 0, INT_MAX}) {
    ImagePtr out(rgbtools::with_alpha_map(rgba.get(), map, count));
    EXPECT_EQ(bytes_of(out.get()), bytes_of(rgba.get())) << count;
  }
}

}  // namespace
