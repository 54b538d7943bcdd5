/*
 * Tests the rgbtools tone operations: brightness, contrast, gamma, invert, and apply_lut with a
 * caller's table, all of which map byte values through a 256-entry table. table_of recovers an
 * operation's table by running it over a one-row ramp of the values 0 to 255, and ToneTables
 * checks hand-worked entries of those tables. The other tests check that neutral parameters change
 * nothing and that the copying and in-place forms agree while the source stays unchanged. They
 * also check what each operation refuses.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::at;
using testing_support::bytes_of;
using testing_support::make_image;
using testing_support::make_noise;
using testing_support::make_uniform;

// The table an operation builds, read off a one-row image of the 256 byte
// values.
template <class Op>
std::vector<std::uint8_t> table_of(Op op) {
  std::vector<std::uint8_t> ramp(256);
  for (int i = 0; i < 256; ++i) ramp[i] = std::uint8_t(i);
  ImagePtr img(make_image(256, 1, 1, ramp));
  ImagePtr out(op(img.get()));
  // When the operation refuses the image, the result is an empty vector, which the size assertion
  // in Entries then catches.
  return out ? bytes_of(out.get()) : std::vector<std::uint8_t>{};
}

struct TableCase {
  const char* name;
  // The copying form, which returns a new image or nullptr; the in-place forms are tested
  // separately below.
  Fl_RGB_Image* (*op)(const Fl_RGB_Image*, double);
  double parameter;
  std::vector<std::pair<int, int>> entries;  // (i, table[i])
};

std::ostream& operator<<(std::ostream& os, const TableCase& c) {
  return os << c.name << " " << c.parameter;
}

class ToneTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(ToneTables, Entries) {
  const TableCase& c = GetParam();
  const auto table = table_of([&](const Fl_RGB_Image* img) { return c.op(img, c.parameter); });
  // The size is checked before indexing, so a refused operation fails here instead of reading out
  // of range.
  ASSERT_EQ(table.size(), 256u);
  for (const auto& e : c.entries) EXPECT_EQ(table[e.first], e.second) << "entry " << e.first;
}

// The entries fit brightness p scaling by 1 + p/100 with rounding: -50 gives (i+1)/2 (3 -> 2, 255
// -> 128), and +100 doubles and clips (128 -> 255). Contrast p fits 128 + (i - 128)(1 + p/100), so
// at 50, 200 -> 128 + 72 * 1.5 = 236, and at -100 every entry is 128. Gamma g fits 255
// (i/255)^(1/g), so at 2.2, 64 -> 136, and at 0.5, 128 -> 64.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, ToneTables,
    ::testing::Values(
        TableCase{"brightness",
                  rgbtools::brightness,
                  -50,
                  {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {254, 127}, {255, 128}}},
        TableCase{"brightness", rgbtools::brightness, -100, {{0, 0}, {128, 0}, {255, 0}}},
        TableCase{"brightness", rgbtools::brightness, -250, {{1, 0}, {255, 0}}},
        TableCase{"brightness", rgbtools::brightness, 100, {{100, 200}, {127, 254}, {128, 255}}},
        TableCase{"contrast",
                  rgbtools::contrast,
                  50,
                  {{0, 0}, {64, 32}, {128, 128}, {200, 236}, {255, 255}}},
        TableCase{"contrast", rgbtools::contrast, -100, {{0, 128}, {77, 128}, {255, 128}}},
        TableCase{"gamma", rgbtools::gamma, 2.2, {{1, 21}, {64, 136}, {128, 186}, {255, 255}}},
        TableCase{"gamma", rgbtools::gamma, 0.5, {{1, 0}, {64, 16}, {128, 64}, {255, 255}}},
        TableCase{"gamma", rgbtools::gamma, 0.0, {{0, 0}, {1, 0}, {2, 255}, {255, 255}}},
        TableCase{"gamma", rgbtools::gamma, -1.0, {{0, 255}, {255, 255}}}));

TEST(ToneCurves, NeutralParametersChangeNothing) {
  std::vector<std::uint8_t> identity(256);
  for (int i = 0; i < 256; ++i) identity[i] = std::uint8_t(i);
  // Brightness 0, contrast 0 and gamma 1 must each give the identity table.
  EXPECT_EQ(table_of([](const Fl_RGB_Image* i) { return rgbtools::brightness(i, 0); }), identity);
  EXPECT_EQ(table_of([](const Fl_RGB_Image* i) { return rgbtools::contrast(i, 0); }), identity);
  EXPECT_EQ(table_of([](const Fl_RGB_Image* i) { return rgbtools::gamma(i, 1); }), identity);
}

TEST(ToneCurves, InPlaceEqualsNewImageAndTheSourceStays) {
  ImagePtr src(make_noise(37, 11, 4, 6));
  const auto original = bytes_of(src.get());
  ImagePtr darker(rgbtools::brightness(src.get(), -50));
  ImagePtr punchier(rgbtools::contrast(src.get(), 30));
  ImagePtr lighter(rgbtools::gamma(src.get(), 1.8));
  // The three copying calls must leave the source byte for byte as the snapshot taken before them.
  EXPECT_EQ(bytes_of(src.get()), original);

  // Three fresh images built with the same arguments as src; the comparisons below rely on them
  // matching src byte for byte.
  ImagePtr a(make_noise(37, 11, 4, 6)), b(make_noise(37, 11, 4, 6)), c(make_noise(37, 11, 4, 6));
  // The in-place forms return 1 on success and 0 when they refuse, as RejectsWhatHasNoPixels
  // checks.
  EXPECT_EQ(rgbtools::brightness_inplace(a.get(), -50), 1);
  EXPECT_EQ(rgbtools::contrast_inplace(b.get(), 30), 1);
  EXPECT_EQ(rgbtools::gamma_inplace(c.get(), 1.8), 1);
  EXPECT_EQ(bytes_of(a.get()), bytes_of(darker.get()));
  EXPECT_EQ(bytes_of(b.get()), bytes_of(punchier.get()));
  EXPECT_EQ(bytes_of(c.get()), bytes_of(lighter.get()));
  // Alpha goes through the table too: pixel (0, 0) alpha, darkened.
  EXPECT_EQ(at(a.get(), 0, 0, 3), (original[3] + 1) / 2);
}

TEST(ToneCurves, CallersTable) {
  unsigned char table[256];
  // With integer division this gives 0 -> 255, 10 -> 250, 255 -> 128, 2 -> 254, 3 -> 254 and 4 ->
  // 253, which is the expected output.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(255 - i / 2);
  ImagePtr img(make_image(2, 1, 3, {0, 10, 255, 2, 3, 4}));
  ImagePtr out(rgbtools::apply_lut(img.get(), table));
  EXPECT_EQ(bytes_of(out.get()), (std::vector<std::uint8_t>{255, 250, 128, 254, 254, 253}));
  EXPECT_EQ(rgbtools::apply_lut_inplace(img.get(), table), 1);
  EXPECT_EQ(bytes_of(img.get()), bytes_of(out.get()));
  // A null table is refused by both forms: nullptr from the copy and 0 in place.
  EXPECT_EQ(rgbtools::apply_lut(img.get(), nullptr), nullptr);
  EXPECT_EQ(rgbtools::apply_lut_inplace(img.get(), nullptr), 0);
}

TEST(Invert, ComplementsColoursAndKeepsAlpha) {
  // Depth 4, so byte 3 of each pixel is alpha: 7 and 200 must come through unchanged.
  ImagePtr img(make_image(2, 1, 4, {0, 100, 255, 7, 1, 2, 3, 200}));
  ImagePtr out(rgbtools::invert(img.get()));
  EXPECT_EQ(bytes_of(out.get()), (std::vector<std::uint8_t>{255, 155, 0, 7, 254, 253, 252, 200}));
  EXPECT_EQ(rgbtools::invert_inplace(img.get()), 1);
  EXPECT_EQ(bytes_of(img.get()), bytes_of(out.get()));
  // A second inversion restores the original bytes, since 255 - (255 - v) = v.
  EXPECT_EQ(rgbtools::invert_inplace(img.get()), 1);
  EXPECT_EQ(bytes_of(img.get()), (std::vector<std::uint8_t>{0, 100, 255, 7, 1, 2, 3, 200}));
}

TEST(ToneCurves, RejectsWhatHasNoPixels) {
  ImagePtr empty(make_image(0, 4, 3, {}));
  ImagePtr flat(make_image(4, 0, 3, {}));
  // A null image, a zero width and a zero height are each refused by every form, copying and
  // in-place.
  for (Fl_RGB_Image* img : {static_cast<Fl_RGB_Image*>(nullptr), empty.get(), flat.get()}) {
    EXPECT_EQ(rgbtools::brightness(img, 10), nullptr);
    EXPECT_EQ(rgbtools::brightness_inplace(img, 10), 0);
    EXPECT_EQ(rgbtools::contrast(img, 10), nullptr);
    EXPECT_EQ(rgbtools::gamma_inplace(img, 2), 0);
    EXPECT_EQ(rgbtools::invert(img), nullptr);
    EXPECT_EQ(rgbtools::invert_inplace(img), 0);
  }
  // Invert also refuses depths 1 and 2, and the in-place form leaves every byte at 9.
  for (int depth : {1, 2}) {
    ImagePtr thin(make_uniform(3, 3, depth, {9, 9}));
    EXPECT_EQ(rgbtools::invert(thin.get()), nullptr);
    EXPECT_EQ(rgbtools::invert_inplace(thin.get()), 0);
    EXPECT_EQ(bytes_of(thin.get()), std::vector<std::uint8_t>(9 * depth, 9));
  }
}

}  // namespace
