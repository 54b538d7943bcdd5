// The declared-size reader against real encoders' files and headers written
// byte by byte.

#include "imageio/picture_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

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

// A 100-megapixel photo is within the limit, and both its copies stay under
// two gigabytes.
static_assert(std::uint64_t(12240) * 8160 <= imageio::max_picture_pixels);
static_assert(imageio::max_picture_bytes * 2 <= std::uint64_t(2) << 30);

}  // namespace
