// The BMP decoder against files written byte by byte; every expected pixel
// follows from the file's bytes by the format's rules.

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using imagecore::ImagePtr;
using testing_support::bytes_of;

Fl_RGB_Image* decode(const BmpBuilder& b) {
  return rgbtools::load_bmp(b.bytes.data(), unsigned(b.bytes.size()));
}

// Ramp-table entry i as output bytes.
Bytes entry(unsigned i) { return {std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(255 - i)}; }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(LoadBmp, WorkedExample24Bit) {
  auto b = BmpBuilder::info(3, 2, 24, 0, 54);
  b.raw({0x10, 0x20, 0x30, 1, 2, 3, 4, 5, 6, 0, 0, 0});        // output row 1
  b.raw({7, 8, 9, 10, 11, 12, 13, 14, 15, 0xEE, 0xEE, 0xEE});  // output row 0
  ImagePtr img(decode(b));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->w(), 3);
  EXPECT_EQ(img->h(), 2);
  EXPECT_EQ(img->d(), 3);
  EXPECT_EQ(img->alloc_array, 0);
  EXPECT_EQ(bytes_of(img.get()),
            (Bytes{9, 8, 7, 12, 11, 10, 15, 14, 13, 0x30, 0x20, 0x10, 3, 2, 1, 6, 5, 4}));
}

// The toolkit's limit on a decoded picture's bytes holds for BMP files too:
// 3 x 2 RGB takes 18 bytes.
TEST(LoadBmp, HonoursTheToolkitsLimitOnPictureBytes) {
  auto b = BmpBuilder::info(3, 2, 24, 0, 54);
  b.zeros(24);
  const std::size_t unlimited = Fl_RGB_Image::max_size();
  Fl_RGB_Image::max_size(17);
  const ImagePtr refused(decode(b));
  Fl_RGB_Image::max_size(18);
  const ImagePtr accepted(decode(b));
  Fl_RGB_Image::max_size(unlimited);
  EXPECT_FALSE(refused);
  EXPECT_TRUE(accepted);
}

TEST(LoadBmp, NegativeHeightIsTopDown) {
  auto down = BmpBuilder::info(1, -2, 24, 54);
  down.raw({1, 2, 3, 0, 4, 5, 6, 0});
  auto up = BmpBuilder::info(1, 2, 24, 54);
  up.raw({1, 2, 3, 0, 4, 5, 6, 0});
  ImagePtr a(decode(down)), b(decode(up));
  EXPECT_EQ(bytes_of(a.get()), (Bytes{3, 2, 1, 6, 5, 4}));
  EXPECT_EQ(bytes_of(b.get()), (Bytes{6, 5, 4, 3, 2, 1}));
}

TEST(LoadBmp, SixteenBitLayouts) {
  // Bit-field masks after the header; the first is the layout word.
  auto rgb565 = BmpBuilder::info(1, 1, 16, 3, 66);
  rgb565.u32(0xF800).u32(0x07E0).u32(0x001F).raw({0xFF, 0xFF, 0, 0});
  ImagePtr a(decode(rgb565));
  EXPECT_EQ(bytes_of(a.get()), (Bytes{248, 252, 248}));
  // Without the layout word, the four bytes after the header are skipped as
  // if they were one, and the pixels read as 5-5-5.
  auto rgb555 = BmpBuilder::info(2, 1, 16);
  rgb555.u32(0).raw({0xFF, 0x7F, 0x1F, 0x80});
  ImagePtr b(decode(rgb555));
  // 0x801F: the top bit is ignored, blue 31 -> 248.
  EXPECT_EQ(bytes_of(b.get()), (Bytes{248, 248, 248, 0, 0, 248}));
}

// Headers of 52 bytes and more hold the masks themselves, at offset 54; with
// bit fields the red one decides the layout, and no word follows the header.
// Without bit fields the word after the header still decides: here it is the
// pixel 0xFFFF itself, so the pixel is read as 5-5-5.
TEST(LoadBmp, SixteenBitMasksInsideLongHeaders) {
  struct {
    std::uint32_t header_size, compression, red_mask;
    Bytes pixel;  // of 0xFFFF
  } cases[] = {
      {52, 3, 0xF800, {248, 252, 248}},  {108, 3, 0xF800, {248, 252, 248}},
      {124, 3, 0xF800, {248, 252, 248}}, {124, 3, 0x7C00, {248, 248, 248}},
      {108, 0, 0xF800, {248, 248, 248}},
  };
  for (const auto& c : cases) {
    auto b = BmpBuilder::info(1, 1, 16, c.compression, 14 + c.header_size);
    b.bytes[14] = std::uint8_t(c.header_size);
    b.u32(c.red_mask).u32(0x07E0).u32(0x001F).zeros(c.header_size - 52);
    b.raw({0xFF, 0xFF, 0, 0});
    ImagePtr img(decode(b));
    EXPECT_EQ(bytes_of(img.get()), c.pixel) << c.header_size << " " << c.red_mask;
  }
}

TEST(LoadBmp, OneBitRowsArePaddedToFourBytes) {
  auto b = BmpBuilder::info(10, 2, 1);
  b.colour(10, 20, 30).colour(200, 210, 220);
  b.raw({0x80, 0x40, 0xAA, 0xAA});  // output row 1: pixel 0 and pixel 9 set
  b.raw({0x00, 0x00, 0xBB, 0xBB});  // output row 0: nothing set
  ImagePtr img(decode(b));
  ASSERT_TRUE(img);
  const Bytes off = {10, 20, 30}, on = {200, 210, 220};
  Bytes expected;
  for (int x = 0; x < 10; ++x) expected = concat({expected, off});
  for (int x = 0; x < 10; ++x) expected = concat({expected, (x == 0 || x == 9) ? on : off});
  EXPECT_EQ(bytes_of(img.get()), expected);
}

TEST(LoadBmp, FourBitHighNibbleFirst) {
  auto b = BmpBuilder::info(3, 1, 4);
  b.ramp_table(16).raw({0x12, 0xF0, 0, 0});
  ImagePtr img(decode(b));
  EXPECT_EQ(bytes_of(img.get()), concat({entry(1), entry(2), entry(15)}));
}

TEST(LoadBmp, ColourTableLength) {
  // Pixel data offset 0: the pixels follow the table, so its length decides
  // where they are read.
  auto full = BmpBuilder::info(1, 1, 8, 0, 0, 0);
  full.ramp_table(256).raw({200, 0, 0, 0});
  ImagePtr a(decode(full));
  EXPECT_EQ(bytes_of(a.get()), entry(200));
  auto sixteen = BmpBuilder::info(1, 1, 8, 0, 0, 16);
  sixteen.ramp_table(16).raw({9, 0, 0, 0});
  ImagePtr b(decode(sixteen));
  EXPECT_EQ(bytes_of(b.get()), entry(9));
  // An index the table does not supply is black.
  auto beyond = BmpBuilder::info(1, 1, 8, 0, 0, 16);
  beyond.ramp_table(16).raw({17, 0, 0, 0});
  ImagePtr c(decode(beyond));
  EXPECT_EQ(bytes_of(c.get()), (Bytes{0, 0, 0}));
}

TEST(LoadBmp, OversizedColourTableIsCutTo256) {
  auto b = BmpBuilder::info(2, 1, 8, 0, 0, 300);
  b.ramp_table(256).zeros(44 * 4).raw({255, 3, 0, 0});
  ImagePtr img(decode(b));
  ASSERT_TRUE(img);
  EXPECT_EQ(bytes_of(img.get()), concat({entry(255), entry(3)}));
}

TEST(LoadBmp, CoreHeaderHasThreeByteEntries) {
  auto b = BmpBuilder::core(2, 1, 1);
  b.raw({1, 2, 3, 4, 5, 6}).raw({0x40, 0, 0, 0});
  ImagePtr img(decode(b));
  ASSERT_TRUE(img);
  EXPECT_EQ(bytes_of(img.get()), (Bytes{3, 2, 1, 6, 5, 4}));
}

TEST(LoadBmp, ThirtyTwoBitKeepsItsAlpha) {
  auto b = BmpBuilder::info(2, 1, 32);
  b.raw({1, 2, 3, 4, 5, 6, 7, 8});
  ImagePtr img(decode(b));
  EXPECT_EQ(img->d(), 4);
  EXPECT_EQ(bytes_of(img.get()), (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));
}

// A fourth byte that is 0 in every pixel is no alpha: such a picture is
// opaque. One that varies anywhere is kept, and so is every fourth byte of a
// file with bit fields.
TEST(LoadBmp, ThirtyTwoBitAllZeroFourthBytesAreOpaque) {
  struct {
    std::uint32_t compression;
    Bytes stored, decoded;
  } cases[] = {
      {0, {1, 2, 3, 0, 5, 6, 7, 0, 9, 8, 7, 0}, {3, 2, 1, 255, 7, 6, 5, 255, 7, 8, 9, 255}},
      {0, {1, 2, 3, 0, 5, 6, 7, 0, 9, 8, 7, 1}, {3, 2, 1, 0, 7, 6, 5, 0, 7, 8, 9, 1}},
      {3, {1, 2, 3, 0, 5, 6, 7, 0, 9, 8, 7, 0}, {3, 2, 1, 0, 7, 6, 5, 0, 7, 8, 9, 0}},
  };
  for (const auto& c : cases) {
    auto b = BmpBuilder::info(3, 1, 32, c.compression, 54);
    b.bytes.insert(b.bytes.end(), c.stored.begin(), c.stored.end());
    ImagePtr img(decode(b));
    EXPECT_EQ(bytes_of(img.get()), c.decoded) << int(c.stored.back()) << " " << c.compression;
  }
}

BmpBuilder masked_icon(std::uint32_t image_size) {
  // 16 x 32 stored, 32 bits, 32 rows of data; mask size (64 + 4) * 32 =
  // 2176 = 2 * 1088. With the mask, 16 pixel rows are followed by 16 mask
  // rows of 4 bytes, the first (for output row 15) with bits on pixels 0 and
  // 15; the rest of the data is filler.
  auto b = BmpBuilder::info(16, 32, 32, 0, 54, 0, image_size);
  for (int r = 0; r < 16; ++r)
    for (int x = 0; x < 16; ++x) b.raw({unsigned(r), unsigned(x), 9, 77});
  b.raw({0x80, 0x01, 0, 0});
  b.zeros(15 * 4 + 15 * 64);
  return b;
}

TEST(LoadBmp, AndMaskHalvesTheHeightAndGivesAlpha) {
  ImagePtr img(decode(masked_icon(1088)));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->w(), 16);
  EXPECT_EQ(img->h(), 16);
  EXPECT_EQ(img->d(), 4);
  // Output row 15 is stored row 0; its mask row is the first one.
  EXPECT_EQ(testing_support::at(img.get(), 0, 15, 3), 0);
  EXPECT_EQ(testing_support::at(img.get(), 15, 15, 3), 0);
  EXPECT_EQ(testing_support::at(img.get(), 1, 15, 3), 255);
  EXPECT_EQ(testing_support::at(img.get(), 0, 0, 3), 255);
  EXPECT_EQ(testing_support::at(img.get(), 3, 15, 1), 3);  // green = stored green
  EXPECT_EQ(testing_support::at(img.get(), 3, 0, 2), 15);  // stored row 15 is output row 0

  ImagePtr plain(decode(masked_icon(0)));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->h(), 32);
  EXPECT_EQ(testing_support::at(plain.get(), 0, 31, 3), 77);
}

// RLE8 streams over a ramp table, 4 pixels wide, 2 rows, bottom-up unless
// the height says otherwise.
Fl_RGB_Image* rle8(std::initializer_list<unsigned> stream, int w = 4, int h = 2) {
  auto b = BmpBuilder::info(w, h, 8, 1, 0, 16);
  b.ramp_table(16).raw(stream);
  return decode(b);
}

Bytes row_of(std::initializer_list<unsigned> indices) {
  Bytes out;
  for (unsigned i : indices) out = concat({out, entry(i)});
  return out;
}

TEST(LoadBmp, Rle8Codes) {
  struct {
    const char* name;
    std::initializer_list<unsigned> stream;
    Bytes top, bottom;  // output rows 0 and 1
  } cases[] = {
      {"runs and end of line",
       {4, 7, 0, 0, 2, 3, 2, 5, 0, 1},
       row_of({3, 3, 5, 5}),
       row_of({7, 7, 7, 7})},
      {"absolute run with its alignment byte",
       {0, 3, 1, 2, 3, 0xEE, 1, 4, 0, 0, 4, 6},
       row_of({6, 6, 6, 6}),
       row_of({1, 2, 3, 4})},
      {"a run past the row's end is cut",
       {6, 9, 0, 0, 1, 2, 0, 1},
       row_of({2, 0, 0, 0}),
       row_of({9, 9, 9, 9})},
      {"end of line mid-row ends the row",
       {2, 8, 0, 0, 4, 1},
       row_of({1, 1, 1, 1}),
       row_of({8, 8, 0, 0})},
      {"delta skips pixels with entry 0",
       {1, 5, 0, 2, 2, 1, 1, 6},
       row_of({0, 0, 0, 6}),
       row_of({5, 0, 0, 0})},
      {"end of bitmap leaves the rest at entry 0",
       {2, 4, 0, 1, 4, 9},
       row_of({0, 0, 0, 0}),
       row_of({4, 4, 0, 0})},
      {"the stream running out ends the image",
       {4, 3, 0, 0, 0, 4, 7, 8},
       row_of({7, 8, 0, 0}),
       row_of({3, 3, 3, 3})},
  };
  for (const auto& c : cases) {
    ImagePtr img(rle8(c.stream));
    EXPECT_EQ(bytes_of(img.get()), concat({c.top, c.bottom})) << c.name;
  }
}

TEST(LoadBmp, Rle8RowsCodedAtTheirPaddedWidth) {
  // As ImageMagick writes them: a 5-pixel row is a run of 5, a run of 3 over
  // the padding up to 8, and end-of-line.
  ImagePtr img(rle8({5, 3, 3, 0, 0, 0, 5, 1, 3, 0, 0, 0, 0, 1}, 5, 2));
  EXPECT_EQ(bytes_of(img.get()), concat({row_of({1, 1, 1, 1, 1}), row_of({3, 3, 3, 3, 3})}));
}

TEST(LoadBmp, Rle8TopDown) {
  ImagePtr img(rle8({4, 1, 0, 0, 4, 2}, 4, -2));
  EXPECT_EQ(bytes_of(img.get()), concat({row_of({1, 1, 1, 1}), row_of({2, 2, 2, 2})}));
}

TEST(LoadBmp, Rle4RunsStartWithTheirOwnHighNibble) {
  auto b = BmpBuilder::info(8, 1, 4, 2, 0, 16);
  // A run of 3 alternating 1, 2; a run of 2 of 3, 4 (starting on its own high
  // nibble); an absolute run of 3 nibbles 5, 6, 7 (two bytes, no alignment).
  b.ramp_table(16).raw({3, 0x12, 2, 0x34, 0, 3, 0x56, 0x70, 0, 1});
  ImagePtr img(decode(b));
  ASSERT_TRUE(img);
  EXPECT_EQ(bytes_of(img.get()), row_of({1, 2, 1, 3, 4, 5, 6, 7}));
  auto odd = BmpBuilder::info(6, 1, 4, 2, 0, 16);
  // An absolute run of 5 nibbles takes three bytes, so one alignment byte
  // follows.
  odd.ramp_table(16).raw({0, 5, 0x9A, 0xBC, 0xD0, 0xEE, 1, 0x30, 0, 1});
  ImagePtr o(decode(odd));
  EXPECT_EQ(bytes_of(o.get()), row_of({9, 10, 11, 12, 13, 3}));
}

TEST(LoadBmp, RefusesWhatItCannotDecode) {
  const BmpBuilder good = BmpBuilder::info(2, 2, 24).zeros(16);
  ImagePtr ok(decode(good));
  ASSERT_TRUE(ok);

  EXPECT_EQ(rgbtools::load_bmp(nullptr, 100), nullptr);
  struct {
    const char* name;
    BmpBuilder file;
  } cases[] = {
      {"no magic", BmpBuilder(good).put(1, 'N')},
      {"magic and zeros", BmpBuilder().raw({'B', 'M'}).zeros(30)},
      {"zero width", BmpBuilder::info(0, 2, 24).zeros(16)},
      {"zero height", BmpBuilder::info(2, 0, 24).zeros(16)},
      {"zero depth", BmpBuilder::info(2, 2, 0).zeros(16)},
      {"unsupported depth", BmpBuilder::info(2, 2, 2).zeros(64)},
      {"negative width", BmpBuilder::info(-2, 2, 24).zeros(16)},
      {"byte count past 32 bits", BmpBuilder::info(65536, 32768, 32, 1).zeros(16)},
      {"header cut short", BmpBuilder::info(2, 2, 24).cut(45)},
      {"colour table cut short", BmpBuilder::info(2, 2, 8).ramp_table(100)},
      {"rows cut short", BmpBuilder::info(2, 2, 24).zeros(15)},
      {"rows beyond the end", BmpBuilder::info(2, 2, 24, 0, 5000).zeros(16)},
      {"mask cut short", masked_icon(1088).cut(54 + 1024 + 63)},
  };
  for (const auto& c : cases) {
    const ImagePtr img(decode(c.file));
    EXPECT_FALSE(img) << c.name;
  }
}

TEST(LoadBmp, ThirtyThreeBytesAreEnoughToBeLookedAt) {
  // A core header of a 1 x 1, 24-bit image: 26 bytes of header, 4 of row, 3 spare.
  auto b = BmpBuilder::core(1, 1, 24, 26);
  b.raw({1, 2, 3, 0, 0, 0, 0});
  ASSERT_EQ(b.bytes.size(), 33u);
  ImagePtr img(decode(b));
  ASSERT_TRUE(img);
  EXPECT_EQ(bytes_of(img.get()), (Bytes{3, 2, 1}));
}

}  // namespace
