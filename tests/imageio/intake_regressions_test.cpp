// Inputs on which the intake's fuzzer once failed, decoded as the fuzzer
// decodes them (under its 64-kilopixel limit), each with its known outcome.

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "imagecore/image.h"
#include "imageio/decode_image.h"
#include "imageio/file_kind.h"
#include "imageio/jpeg_cmyk.h"
#include "imageio/picture_limits.h"

namespace {

constexpr std::uint64_t fuzz_picture_pixels = 1 << 16;

std::vector<unsigned char> regression_file(const std::string& name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/intake_regressions/" + name, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {});
}

imagecore::ImagePtr decode_as_fuzzed(const std::string& name, std::uint64_t limit) {
  const std::vector<unsigned char> bytes = regression_file(name);
  const std::optional<imageio::FileKind> kind = imageio::file_kind(bytes.data(), bytes.size());
  if (!kind) return nullptr;
  imageio::ImageFile file{*kind, imagecore::new_pixels(bytes.size()), bytes.size()};
  std::memcpy(file.bytes.get(), bytes.data(), bytes.size());
  return imageio::decode_image(file, limit);
}

// A stuffed zero (0xFF 0x00) between two segments hid the frame from the
// size reader, which libjpeg passes over: the 5651 x 13 picture went past
// the limit it declares.
TEST(IntakeRegressions, StuffedZeroBeforeTheFrame) {
  const std::string name = "stuffed_zero_before_frame.jpg";
  EXPECT_EQ(decode_as_fuzzed(name, fuzz_picture_pixels), nullptr);
  const imagecore::ImagePtr shown = decode_as_fuzzed(name, imageio::max_picture_pixels);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->w(), 5651);
  EXPECT_EQ(shown->h(), 13);
}

// An application segment too short to hold its own length hid the frame
// from the size reader, which libjpeg reads on past; and the CMYK decoder
// let libjpeg start on the 32791 x 21517 frame of several scans, buffering
// 5.6 GB of coefficients, before it held the picture to the limit.
TEST(IntakeRegressions, ShortApplicationSegmentBeforeAHugeFrame) {
  const std::string name = "short_app0_multiscan_cmyk.jpg";
  const std::vector<unsigned char> bytes = regression_file(name);
  EXPECT_EQ(imageio::declared_pixels(imageio::FileKind::jpeg, bytes.data(), bytes.size()),
            std::uint64_t(32791) * 21517);
  EXPECT_EQ(decode_as_fuzzed(name, fuzz_picture_pixels), nullptr);
  EXPECT_EQ(decode_as_fuzzed(name, imageio::max_picture_pixels), nullptr);
  ASSERT_TRUE(imageio::is_cmyk_jpeg(bytes.data(), bytes.size()));
  const std::size_t toolkit_limit = Fl_RGB_Image::max_size();
  Fl_RGB_Image::max_size(fuzz_picture_pixels * 4);
  EXPECT_EQ(imageio::decode_cmyk_jpeg(bytes.data(), bytes.size()), nullptr);
  Fl_RGB_Image::max_size(toolkit_limit);
}

}  // namespace
