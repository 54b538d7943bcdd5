// Reading real files whole: which are taken, as what kind, and how much of
// them.

#include "imageio/read_image_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "imageio/picture_limits.h"
#include "platform/utf.h"
#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/encoders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using imageio::FileKind;
using testing_support::write_file;

Bytes contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<imageio::ImageFile> read(const std::string& path) {
  return imageio::read_image_file(platform::widen_utf8(path));
}

TEST(ReadImageFile, SniffsAndReadsWholeFiles) {
  testing_support::TempFolder dir;
  write_file(dir.file("red.png"), testing_support::encode_png(40, 20, 3, Bytes(40 * 20 * 3, 9)));
  write_file(dir.file("photo.jpg"), testing_support::encode_jpeg(42, 20, 3, Bytes(42 * 20 * 3, 9)));
  auto bmp = BmpBuilder::info(44, 20, 24);
  bmp.zeros(44 * 3 * 20);
  write_file(dir.file("pic.bmp"), bmp.bytes);
  write_file(dir.file("notes.txt"), Bytes(100, 'x'));
  Bytes png = testing_support::encode_png(45, 20, 3, Bytes(45 * 20 * 3, 9));
  png[0] = 0;  // byte 0 is not looked at
  write_file(dir.file("odd.png"), png);
  Bytes jpeg32 = {0xFF, 0xD8, 0xFF};
  jpeg32.resize(32, 0);
  write_file(dir.file("tiny32.jpg"), jpeg32);
  jpeg32.push_back(0);
  write_file(dir.file("tiny33.jpg"), jpeg32);
  write_file(dir.file("caf\xE9.png"), png);
  mkfifo(dir.file("pipe").c_str(), 0600);

  struct {
    const char* name;
    std::optional<FileKind> kind;
  } cases[] = {{"photo.jpg", FileKind::jpeg},  {"red.png", FileKind::png},
               {"odd.png", FileKind::png},     {"pic.bmp", FileKind::bmp},
               {"notes.txt", std::nullopt},    {"tiny32.jpg", std::nullopt},
               {"tiny33.jpg", FileKind::jpeg}, {"missing", std::nullopt},
               {"pipe", std::nullopt},         {"caf\xE9.png", FileKind::png}};
  for (const auto& c : cases) {
    const std::optional<imageio::ImageFile> file = read(dir.file(c.name));
    ASSERT_EQ(file.has_value(), c.kind.has_value()) << c.name;
    if (!file) continue;
    EXPECT_EQ(file->kind, *c.kind) << c.name;
    const Bytes written = contents(dir.file(c.name));
    ASSERT_EQ(file->length, written.size()) << c.name;
    EXPECT_EQ(Bytes(file->bytes.get(), file->bytes.get() + file->length), written) << c.name;
  }
}

// Sparse files: their length is all the reader may look at.
TEST(ReadImageFile, FilesLongerThanAnyPictureWithinTheLimitAreNotRead) {
  testing_support::TempFolder dir;
  const std::uint64_t lengths[] = {imageio::max_picture_file_bytes + 1, std::uint64_t(3) << 30};
  for (const Bytes& start : {Bytes{0xFF, 0xD8, 0xFF, 0xE0}, Bytes{'B', 'M'}}) {
    for (std::uint64_t length : lengths) {
      const std::string path = dir.file("long");
      write_file(path, start);
      ASSERT_EQ(truncate(path.c_str(), off_t(length)), 0);
      EXPECT_FALSE(read(path)) << length;
    }
  }
}

}  // namespace
