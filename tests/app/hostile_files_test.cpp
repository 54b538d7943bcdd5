// Small files that declare enormous pictures, and files longer than any
// picture within the limit needs: each is refused before its pixels are
// decoded or allocated (or before it is read at all), and the picture shown
// before stays.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/wmain.h"
#include "imageio/picture_limits.h"
#include "tests/app/controller.h"
#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/encoders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::encode_jpeg;
using testing_support::encode_png;
using testing_support::write_file;

void put_be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
  put_be32(out, std::uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A well-formed PNG header declaring w x h pixels of the colour type (0 grey,
// 2 RGB) at 8 bits, followed by one row's worth of compressed zeros.
Bytes png_declaring(std::uint32_t w, std::uint32_t h, std::uint8_t colour_type) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  put_be32(header, w);
  put_be32(header, h);
  for (std::uint8_t b :
       {std::uint8_t(8), colour_type, std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
    header.push_back(b);
  chunk(out, "IHDR", header);
  Bytes zeros(4096, 0);
  uLongf packed_size = compressBound(uLong(zeros.size()));
  Bytes packed(packed_size);
  compress(packed.data(), &packed_size, zeros.data(), uLong(zeros.size()));
  packed.resize(packed_size);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

// A real JPEG whose frame header is rewritten to declare w x h.
Bytes jpeg_declaring(std::uint16_t w, std::uint16_t h) {
  Bytes out = encode_jpeg(64, 64, 3, Bytes(64 * 64 * 3, 128));
  const std::uint8_t sof[] = {0xFF, 0xC0};
  auto at = std::search(out.begin(), out.end(), std::begin(sof), std::end(sof));
  at[5] = std::uint8_t(h >> 8);
  at[6] = std::uint8_t(h);
  at[7] = std::uint8_t(w >> 8);
  at[8] = std::uint8_t(w);
  return out;
}

// 60 bytes: an RLE8 bitmap of one colour that ends at once.
Bytes rle8_declaring(std::int32_t w, std::int32_t h) {
  auto bmp = BmpBuilder::info(w, h, 8, 1, 58, 1);
  bmp.colour(255, 0, 0).raw({0, 1});
  return bmp.bytes;
}

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Bytes red(40 * 20 * 3);
    for (std::size_t i = 0; i < red.size(); i += 3) red[i] = 255;
    write_file(dir.file("red.png"), encode_png(40, 20, 3, red));
  }
  void TearDown() override { close_controller(m); }

  void drop(const std::string& path) { m.on_drop_files(m.viewer, path.c_str()); }

  testing_support::TempFolder dir;
  WMain m{0, nullptr};
};

TEST_F(HostileFiles, EnormousDeclaredPicturesAreRefusedAndThePreviousOneStays) {
  struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"rle8 37837 square", rle8_declaring(37837, 37837)},
      {"rle8 top-down past the limit", rle8_declaring(20000, -9000)},
      {"grey png 30000 square", png_declaring(30000, 30000, 0)},
      {"rgb png 26000 square", png_declaring(26000, 26000, 2)},
      {"jpeg 26000 square", jpeg_declaring(26000, 26000)},
      {"jpeg 65535 square", jpeg_declaring(65535, 65535)},
  };
  drop(dir.file("red.png"));
  const Fl_RGB_Image* before = m.current_image;
  ASSERT_NE(before, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir.file(c.name), c.bytes);
    drop(dir.file(c.name));
    EXPECT_EQ(m.current_image, before);
    const auto* shown = m.viewer->image_copy();
    EXPECT_EQ(shown ? shown->w() : 0, 40);
  }
}

// Sparse files: their length is all the intake may look at.
TEST_F(HostileFiles, FilesLongerThanAnyPictureWithinTheLimitAreNotRead) {
  struct {
    const char* name;
    Bytes start;
  } cases[] = {{"long.jpg", {0xFF, 0xD8, 0xFF, 0xE0}},
               {"long.png", png_declaring(100, 100, 2)},
               {"long.bmp", rle8_declaring(100, 100)}};
  const std::uint64_t lengths[] = {imageio::max_picture_file_bytes + 1, std::uint64_t(3) << 30};
  drop(dir.file("red.png"));
  const Fl_RGB_Image* before = m.current_image;
  for (const auto& c : cases) {
    for (std::uint64_t length : lengths) {
      const std::string path = dir.file(c.name);
      write_file(path, c.start);
      ASSERT_EQ(truncate(path.c_str(), off_t(length)), 0);
      drop(path);
      EXPECT_EQ(m.current_image, before) << c.name << " " << length;
    }
  }
}

}  // namespace
