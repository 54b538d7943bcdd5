// The declared-size reader against real encoders' files and headers written
// byte by byte.

#include "imageio/picture_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "imageio/decode_image.h"
#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/encoders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using imageio::FileKind;
using testing_support::encode_jpeg;
using testing_support::encode_png;

TEST(DeclaredPixels, ReadFromTheHeaderAsTheDecoderFindsIt) {
  Bytes jpeg_with_fill = encode_jpeg(42, 20, 3, Bytes(42 * 20 * 3, 9));
  jpeg_with_fill.insert(jpeg_with_fill.begin() + 2, {0x00, 0x17, 0xFF, 0xFF});
  Bytes comment_then_frame = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'h',  'i', 0xFF,
                              0xC2, 0x00, 0x11, 0x08, 0x00, 0x03, 0x00, 0x05};
  Bytes scan_first = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};
  // 0xFF 0x00 is stuffed data, which libjpeg passes over like any stray byte.
  Bytes stuffed_zero = comment_then_frame;
  stuffed_zero.insert(stuffed_zero.begin() + 8, {0xFF, 0x00});
  struct {
    const char* name;
    FileKind kind;
    Bytes bytes;
    std::optional<std::uint64_t> pixels;
  } cases[] = {
      {"real jpeg", FileKind::jpeg, encode_jpeg(42, 20, 3, Bytes(42 * 20 * 3, 9)), 840},
      {"stray bytes and fill before markers", FileKind::jpeg, jpeg_with_fill, 840},
      {"progressive frame after a comment", FileKind::jpeg, comment_then_frame, 15},
      {"scan before any frame", FileKind::jpeg, scan_first, std::nullopt},
      {"stuffed zero before the frame", FileKind::jpeg, stuffed_zero, 15},
      {"frame header cut short", FileKind::jpeg,
       Bytes(comment_then_frame.begin(), comment_then_frame.end() - 1), std::nullopt},
      {"real png", FileKind::png, encode_png(40, 20, 3, Bytes(40 * 20 * 3, 9)), 800},
      {"png without its header chunk", FileKind::png, Bytes(40, 0), std::nullopt},
      {"info bitmap, top-down", FileKind::bmp, BmpBuilder::info(44, -20, 24).bytes, 880},
      {"core bitmap", FileKind::bmp, BmpBuilder::core(30, 7, 24).bytes, 210},
      {"icon-style bitmap, its mask's rows counted", FileKind::bmp,
       BmpBuilder::info(16, 32, 32, 0, 54, 0, 1088).bytes, 512},
      {"bitmap cut in its header", FileKind::bmp, Bytes(20, 'B'), std::nullopt},
  };
  for (const auto& c : cases) {
    // Held in a buffer of exactly its size, so the sanitizer build catches
    // any read past it.
    const Bytes file = c.bytes;
    EXPECT_EQ(imageio::declared_pixels(c.kind, file.data(), file.size()), c.pixels) << c.name;
  }
  EXPECT_EQ(imageio::declared_pixels(FileKind::png, nullptr, 100), std::nullopt);
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// "RIFF", a length, "WEBP", then the first chunk's type, length and data.
Bytes webp(const char* chunk, const Bytes& data) {
  const Bytes riff = {'R', 'I', 'F', 'F', 200, 0, 0, 0, 'W', 'E', 'B', 'P'};
  return join(
      {riff, Bytes(chunk, chunk + 4), {std::uint8_t(data.size()), 0, 0, 0}, data, Bytes(16, 0)});
}

// A GIF89a screen (without a colour table), then the given blocks.
Bytes gif(std::uint8_t screen_w, std::uint8_t screen_h, const Bytes& blocks) {
  return join({{'G', 'I', 'F', '8', '9', 'a', screen_w, 0, screen_h, 0, 0, 0, 0}, blocks});
}
// An image descriptor at (left, top) of w x h, all below 256 here.
Bytes frame(std::uint8_t left, std::uint8_t top, std::uint8_t w, std::uint8_t h) {
  return {0x2C, left, 0, top, 0, w, 0, h, 0, 0};
}

// A little-endian TIFF whose first directory, at 8, holds the given entries
// (tag, type, value).
Bytes tiff(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0, std::uint8_t(entries.size()), 0};
  for (const auto& [tag, type, value] : entries)
    t.insert(t.end(), {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(type), 0, 1, 0, 0, 0,
                       std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                       std::uint8_t(value >> 24)});
  return join({t, Bytes(4, 0)});
}

constexpr std::uint32_t short_type = 3, long_type = 4;

// Headers written byte by byte, sizes worked out by hand; the huge ones are
// refused by decode_image before anything is decoded.
TEST(DeclaredPixels, NewKindsHeadersWrittenByHand) {
  struct {
    const char* name;
    FileKind kind;
    Bytes bytes;
    std::optional<std::uint64_t> pixels;
  } cases[] = {
      // Canvas 0xFFFFFF + 1 on each side.
      {"webp extended canvas", FileKind::webp,
       webp("VP8X", {0x10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0x1000000ull * 0x1000000},
      // 16383 x 16383; the two scale bits above each size are not counted.
      {"webp lossy key frame", FileKind::webp,
       webp("VP8 ", {0, 0, 0, 0x9D, 0x01, 0x2A, 0xFF, 0xFF, 0xFF, 0xFF}), 16383ull * 16383},
      {"webp lossy without its start code", FileKind::webp,
       webp("VP8 ", {0, 0, 0, 0x9D, 0x01, 0x2B, 0xFF, 0xFF, 0xFF, 0xFF}), std::nullopt},
      // Width - 1 = 0x3FFF in bits 0 to 13, height - 1 = 1 in bits 14 to 27.
      {"webp lossless", FileKind::webp, webp("VP8L", {0x2F, 0xFF, 0x7F, 0, 0}), 16384ull * 2},
      {"webp lossless, wrong signature", FileKind::webp, webp("VP8L", {0x2E, 0, 0, 0, 0}),
       std::nullopt},
      {"webp, unknown first chunk", FileKind::webp, webp("ALPH", Bytes(10, 0)), std::nullopt},
      {"gif frame within the screen", FileKind::gif, gif(200, 100, frame(10, 10, 20, 20)),
       200 * 100},
      {"gif frame past the screen", FileKind::gif, gif(20, 10, frame(5, 6, 30, 10)), 35 * 16},
      {"gif after an extension and a colour table", FileKind::gif,
       join({{'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6},
             {0x21, 0xF9, 4, 1, 0, 0, 7, 0},
             frame(0, 0, 4, 3)}),
       12},
      {"gif cut in its frame", FileKind::gif, gif(20, 10, {0x2C, 0, 0, 0}), std::nullopt},
      {"gif trailer before any frame", FileKind::gif, gif(20, 10, {0x3B}), std::nullopt},
      {"tiff, long sizes", FileKind::tiff,
       tiff({{256, long_type, 100000}, {257, long_type, 70000}}), 7000000000ull},
      {"tiff, short sizes", FileKind::tiff, tiff({{256, short_type, 300}, {257, short_type, 20}}),
       6000},
      {"tiff without a length", FileKind::tiff, tiff({{256, short_type, 300}}), std::nullopt},
      {"heif that libheif cannot read",
       FileKind::heif,
       {0, 0, 0, 16, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0},
       std::nullopt},
  };
  for (const auto& c : cases) {
    const Bytes file = c.bytes;
    EXPECT_EQ(imageio::declared_pixels(c.kind, file.data(), file.size()), c.pixels) << c.name;
    if (!c.pixels || *c.pixels <= imageio::max_picture_pixels) continue;
    imageio::ImageFile image{c.kind, imagecore::new_pixels(file.size()), file.size()};
    std::copy(file.begin(), file.end(), image.bytes.get());
    EXPECT_EQ(imageio::decode_image(image), nullptr) << c.name;
  }
}

// A 100-megapixel photo is within the limit, and both its copies stay under
// two gigabytes.
static_assert(std::uint64_t(12240) * 8160 <= imageio::max_picture_pixels);
static_assert(imageio::max_picture_bytes * 2 <= std::uint64_t(2) << 30);

}  // namespace
