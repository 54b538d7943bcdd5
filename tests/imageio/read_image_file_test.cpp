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

#include "imageio/file_kind.h"
#include "imageio/picture_limits.h"
#include "platform/utf.h"
#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/encoders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using imageio::FileKind;
using testing_support::write_file;

// The file as written, to compare with the bytes the reader returned.
Bytes contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// read_image_file takes a widened path, so each UTF-8 name is converted first.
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
  // The file must still be taken as PNG, as the case list expects.
  png[0] = 0;  // byte 0 is not looked at
  write_file(dir.file("odd.png"), png);
  // The same start padded to 32 bytes and then to 33: the first is refused and the second taken,
  // which sets the shortest file read as JPEG.
  Bytes jpeg32 = {0xFF, 0xD8, 0xFF};
  jpeg32.resize(32, 0);
  write_file(dir.file("tiny32.jpg"), jpeg32);
  jpeg32.push_back(0);
  write_file(dir.file("tiny33.jpg"), jpeg32);
  // The odd.png bytes under a name with a non-ASCII byte, to check the path conversion.
  write_file(dir.file("caf\xE9.png"), png);
  // A named pipe with a real name; it must be refused, not read.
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
    // A fatal check, so a refused file stops before the optional is dereferenced.
    ASSERT_EQ(file.has_value(), c.kind.has_value()) << c.name;
    if (!file) continue;
    EXPECT_EQ(file->kind, *c.kind) << c.name;
    const Bytes written = contents(dir.file(c.name));
    // Both the length and every byte are compared, showing that the whole file is read and not
    // only its sniffed start.
    ASSERT_EQ(file->length, written.size()) << c.name;
    EXPECT_EQ(Bytes(file->bytes.get(), file->bytes.get() + file->length), written) << c.name;
  }
}

// The first bytes of each kind, padded to the bytes sniffed.
TEST(FileKind, TakenFromTheFirstBytes) {
  using Text = std::string;
  // A type box of `size` bytes: its major brand, a minor version, then the
  // compatible brands.
  auto ftyp = [](std::uint8_t size, const Text& brands) {
    // The size is four bytes with only the low one set. It is followed by "ftyp", the major brand
    // (the first four characters), a zero minor version and the remaining brands. E.g. ftyp(20,
    // "isomiso2avif") is 24 bytes long, so "avif" falls past the declared box and is not counted.
    return Text("\0\0\0", 3) + char(size) + "ftyp" + brands.substr(0, 4) + Text(4, '\0') +
           brands.substr(4);
  };
  struct {
    const char* name;
    Text first;
    std::optional<FileKind> kind;
  } cases[] = {
      {"webp", Text("RIFF\x10\0\0\0WEBPVP8L", 16), FileKind::webp},
      {"riff wave", Text("RIFF\x10\0\0\0WAVEfmt ", 16), std::nullopt},
      {"gif87a", "GIF87a", FileKind::gif},
      {"gif89a", "GIF89a", FileKind::gif},
      {"gif88a", "GIF88a", std::nullopt},
      {"tiff little-endian", Text("II*\0", 4), FileKind::tiff},
      {"tiff big-endian", Text("MM\0*", 4), FileKind::tiff},
      {"tiff byte orders mixed", Text("MI\0*", 4), std::nullopt},
      {"heic", ftyp(24, "heicmif1heic"), FileKind::heif},
      {"generic heif", ftyp(24, "mif1heic"), FileKind::heif},
      {"avif", ftyp(28, "avifavifmif1miaf"), FileKind::heif},
      {"avif sequence", ftyp(28, "avisavismsf1"), FileKind::heif},
      {"compatible brand last within the bytes", ftyp(32, "isomiso2mp41mp42avif"), FileKind::heif},
      {"brand past the box's end", ftyp(20, "isomiso2avif"), std::nullopt},
      {"mp4 video", ftyp(24, "isomiso2mp41"), std::nullopt},
      {"no type box", Text("\0\0\0\x18moovheic", 12), std::nullopt},
  };
  for (const auto& c : cases) {
    Bytes bytes(c.first.begin(), c.first.end());
    // Zero-padded to exactly the number of bytes file_kind needs.
    bytes.resize(imageio::sniffed_bytes, 0);
    EXPECT_EQ(imageio::file_kind(bytes.data(), bytes.size()), c.kind) << c.name;
    // One byte short, every case is refused, even those that matched, so file_kind never guesses
    // from a shorter start.
    bytes.pop_back();
    EXPECT_EQ(imageio::file_kind(bytes.data(), bytes.size()), std::nullopt) << c.name;
  }
}

// Sparse files: their length is all the reader may look at.
TEST(ReadImageFile, FilesLongerThanAnyPictureWithinTheLimitAreNotRead) {
  testing_support::TempFolder dir;
  // One byte past the limit, and 3 GiB (3 << 30 = 3221225472 bytes).
  const std::uint64_t lengths[] = {imageio::max_picture_file_bytes + 1, std::uint64_t(3) << 30};
  for (const Bytes& start : {Bytes{0xFF, 0xD8, 0xFF, 0xE0}, Bytes{'B', 'M'}}) {
    for (std::uint64_t length : lengths) {
      const std::string path = dir.file("long");
      // Rewrites the same path each time. truncate() then extends it with a hole, so the file
      // reports the full length while using little disk.
      write_file(path, start);
      ASSERT_EQ(truncate(path.c_str(), off_t(length)), 0);
      // Refused from the length alone, for both a JPEG start and a BMP start.
      EXPECT_FALSE(read(path)) << length;
    }
  }
}

}  // namespace
