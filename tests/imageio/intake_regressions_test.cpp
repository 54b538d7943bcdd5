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
#include "imageio/picture_limits.h"

namespace {

constexpr std::uint64_t fuzz_picture_pixels = 1 << 16;

imagecore::ImagePtr decode_as_fuzzed(const std::string& name, std::uint64_t limit) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/intake_regressions/" + name, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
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

}  // namespace
