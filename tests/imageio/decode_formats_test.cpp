// The WebP, GIF, TIFF and HEIF decoders, through decode_image as the program
// calls it, over files that real encoders write at test time from a picture
// of known pixels: every pixel is checked against the one the encoder was
// given, exactly for lossless files and within a stated tolerance away from
// colour edges for lossy ones, turned and mirrored as the file says.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "imagecore/image.h"
#include "imageio/decode_heif.h"
#include "imageio/decode_image.h"
#include "imageio/decode_tiff.h"
#include "imageio/decode_webp.h"
#include "imageio/file_kind.h"
#include "imageio/icc_profile.h"
#include "imageio/picture_limits.h"
#include "tests/support/encoders.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::run_tool;

// 32 x 16 in four flat quadrants, each its own colour, so that every turn
// and mirror shows and lossy codecs keep the colours away from the edges.
constexpr int src_w = 32, src_h = 16;
struct Rgba {
  int r, g, b, a;
};
// Top left, top right, bottom left, bottom right.
constexpr Rgba quadrant_colour[4] = {
    {220, 30, 30, 255}, {30, 200, 40, 255}, {40, 50, 210, 255}, {240, 240, 240, 255}};
// srca.png: the same colours, seen through alpha.
constexpr int quadrant_alpha[4] = {255, 128, 64, 255};

enum class Source { opaque, translucent, white_transparent };

int quadrant(int x, int y) { return (y >= src_h / 2) * 2 + (x >= src_w / 2); }

Rgba source_pixel(Source source, int x, int y) {
  Rgba p = quadrant_colour[quadrant(x, y)];
  if (source == Source::translucent) p.a = quadrant_alpha[quadrant(x, y)];
  if (source == Source::white_transparent && quadrant(x, y) == 3) p.a = 0;
  return p;
}

// An opaque source is written as RGB, so that encoders store no alpha.
Bytes source_png(Source source) {
  const int channels = source == Source::opaque ? 3 : 4;
  Bytes samples;
  for (int y = 0; y < src_h; ++y)
    for (int x = 0; x < src_w; ++x) {
      const Rgba p = source_pixel(source, x, y);
      const int values[4] = {p.r, p.g, p.b, p.a};
      for (int c = 0; c < channels; ++c) samples.push_back(std::uint8_t(values[c]));
    }
  return testing_support::encode_png(src_w, src_h, channels, samples);
}

// Where output pixel (x, y) of a picture shown with Exif orientation 1 to 8
// is in the stored one: 2 and 4 mirror, 3 turns half way, 6 and 8 turn a
// quarter clockwise and anticlockwise, 5 and 7 mirror across a diagonal.
void stored_position(int orientation, int x, int y, int& sx, int& sy) {
  const int w = src_w, h = src_h;
  switch (orientation) {
    case 2: sx = w - 1 - x, sy = y; break;
    case 3: sx = w - 1 - x, sy = h - 1 - y; break;
    case 4: sx = x, sy = h - 1 - y; break;
    case 5: sx = y, sy = x; break;
    case 6: sx = y, sy = h - 1 - x; break;
    case 7: sx = w - 1 - y, sy = h - 1 - x; break;
    case 8: sx = w - 1 - y, sy = x; break;
    default: sx = x, sy = y; break;
  }
}

struct Case {
  const char* name;
  // Writes the file in a folder holding src.png, srca.png (the translucent
  // picture) and other.png (a black picture of the same size, for later
  // frames and pages).
  std::string encode;
  const char* file;
  imageio::FileKind kind;
  Source source;
  int depth;  // 3 or 4, or 0 for either with every pixel opaque
  int orientation;
  int tolerance;  // largest difference in any channel
  int margin;     // pixels next to a colour edge not compared
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

using imageio::FileKind;
const std::string exif6 = " && exiftool -q -q -overwrite_original -Orientation#=6 out.webp";
const std::string tiff = "convert src.png out.tiff && tiffset -s 274 ";

const Case cases[] = {
    {"webp_lossy", "cwebp -quiet -q 90 src.png -o out.webp", "out.webp", FileKind::webp,
     Source::opaque, 3, 1, 12, 3},
    {"webp_lossless", "cwebp -quiet -lossless src.png -o out.webp", "out.webp", FileKind::webp,
     Source::opaque, 3, 1, 0, 0},
    {"webp_lossless_alpha", "cwebp -quiet -lossless -exact srca.png -o out.webp", "out.webp",
     FileKind::webp, Source::translucent, 4, 1, 0, 0},
    {"webp_lossy_alpha", "cwebp -quiet -q 90 -alpha_q 100 -exact srca.png -o out.webp", "out.webp",
     FileKind::webp, Source::translucent, 4, 1, 12, 3},
    {"webp_animated_first_frame",
     "img2webp -loop 0 -lossless src.png -d 100 other.png -o out.webp 2>/dev/null", "out.webp",
     FileKind::webp, Source::opaque, 0, 1, 0, 0},
    {"webp_exif_turned", "cwebp -quiet -lossless src.png -o out.webp" + exif6, "out.webp",
     FileKind::webp, Source::opaque, 3, 6, 0, 0},
    {"gif", "convert src.png out.gif", "out.gif", FileKind::gif, Source::opaque, 3, 1, 0, 0},
    {"gif_interlaced", "convert src.png -interlace GIF out.gif", "out.gif", FileKind::gif,
     Source::opaque, 3, 1, 0, 0},
    {"gif_animated_first_frame", "convert -delay 10 src.png other.png -loop 0 out.gif", "out.gif",
     FileKind::gif, Source::opaque, 0, 1, 0, 0},
    {"gif_transparent", "convert src.png -transparent \"rgb(240,240,240)\" out.gif", "out.gif",
     FileKind::gif, Source::white_transparent, 4, 1, 0, 0},
    {"tiff_lzw", "convert src.png -compress lzw out.tiff", "out.tiff", FileKind::tiff,
     Source::opaque, 3, 1, 0, 0},
    {"tiff_16bit", "convert src.png -depth 16 out.tiff", "out.tiff", FileKind::tiff, Source::opaque,
     3, 1, 0, 0},
    {"tiff_tiled", "convert src.png in.tiff && tiffcp -t -w 16 -l 16 in.tiff out.tiff", "out.tiff",
     FileKind::tiff, Source::opaque, 3, 1, 0, 0},
    {"tiff_multipage_first_page",
     "convert src.png a.tiff && convert other.png b.tiff && tiffcp a.tiff b.tiff out.tiff",
     "out.tiff", FileKind::tiff, Source::opaque, 3, 1, 0, 0},
    {"tiff_alpha", "convert srca.png out.tiff", "out.tiff", FileKind::tiff, Source::translucent, 4,
     1, 0, 0},
    // Stored premultiplied, so that a colour seen through alpha a comes back
    // within 255 / a / 2 of the one given.
    {"tiff_premultiplied_alpha", "convert srca.png -define tiff:alpha=associated out.tiff",
     "out.tiff", FileKind::tiff, Source::translucent, 4, 1, 2, 0},
    {"tiff_orientation_2", tiff + "2 out.tiff", "out.tiff", FileKind::tiff, Source::opaque, 3, 2, 0,
     0},
    {"tiff_orientation_3", tiff + "3 out.tiff", "out.tiff", FileKind::tiff, Source::opaque, 3, 3, 0,
     0},
    {"tiff_orientation_4", tiff + "4 out.tiff", "out.tiff", FileKind::tiff, Source::opaque, 3, 4, 0,
     0},
    {"tiff_orientation_5", tiff + "5 out.tiff", "out.tiff", FileKind::tiff, Source::opaque, 3, 5, 0,
     0},
    {"tiff_orientation_6", tiff + "6 out.tiff", "out.tiff", FileKind::tiff, Source::opaque, 3, 6, 0,
     0},
    {"tiff_orientation_7", tiff + "7 out.tiff", "out.tiff", FileKind::tiff, Source::opaque, 3, 7, 0,
     0},
    {"tiff_orientation_8", tiff + "8 out.tiff", "out.tiff", FileKind::tiff, Source::opaque, 3, 8, 0,
     0},
    {"heic", "heif-enc -q 90 src.png -o out.heic >/dev/null", "out.heic", FileKind::heif,
     Source::opaque, 3, 1, 12, 3},
    {"heic_alpha", "heif-enc -q 90 srca.png -o out.heic >/dev/null", "out.heic", FileKind::heif,
     Source::translucent, 4, 1, 12, 3},
    {"avif_alpha", "avifenc -s 10 --min 0 --max 8 srca.png out.avif >/dev/null", "out.avif",
     FileKind::heif, Source::translucent, 4, 1, 12, 3},
    // A quarter turn anticlockwise, which Exif calls 8.
    {"avif_rotated", "avifenc -s 10 --min 0 --max 8 --irot 1 src.png out.avif >/dev/null",
     "out.avif", FileKind::heif, Source::opaque, 3, 8, 12, 3},
    // No Debian tool writes a turned HEIC, so the encoder's file gets the
    // same rotation property added.
    {"heic_rotated",
     "heif-enc -q 90 src.png -o out.heic >/dev/null && /usr/bin/python3 " TURN_HEIF " out.heic 1",
     "out.heic", FileKind::heif, Source::opaque, 3, 8, 12, 3},
};

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file's bytes as read_image_file hands them over, in a buffer of exactly
// their size so that the sanitizer build catches any read past it.
std::optional<imageio::ImageFile> as_read(const Bytes& bytes) {
  const std::optional<FileKind> kind = imageio::file_kind(bytes.data(), bytes.size());
  if (!kind || bytes.size() <= imageio::sniffed_bytes) return std::nullopt;
  imageio::ImageFile file{*kind, imagecore::new_pixels(bytes.size()), bytes.size()};
  std::memcpy(file.bytes.get(), bytes.data(), bytes.size());
  return file;
}

imagecore::ImagePtr decode(const Bytes& bytes, std::uint64_t limit = imageio::max_picture_pixels) {
  const std::optional<imageio::ImageFile> file = as_read(bytes);
  return file ? imageio::decode_image(*file, limit) : nullptr;
}

class Encoded : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::write_file(folder_.file("src.png"), source_png(Source::opaque));
    testing_support::write_file(folder_.file("srca.png"), source_png(Source::translucent));
    testing_support::write_file(
        folder_.file("other.png"),
        testing_support::encode_png(src_w, src_h, 3, Bytes(src_w * src_h * 3, 0)));
  }
  Bytes encode(const std::string& command, const char* file) {
    run_tool("cd " + folder_.path() + " && " + command);
    return read_file(folder_.file(file));
  }
  testing_support::TempFolder folder_;
};

class DecodedFormats : public Encoded, public ::testing::WithParamInterface<Case> {};

TEST_P(DecodedFormats, PixelsAreThoseTheEncoderWasGiven) {
  const Case c = GetParam();
  const Bytes bytes = encode(c.encode, c.file);
  ASSERT_EQ(imageio::file_kind(bytes.data(), bytes.size()), c.kind);
  const imagecore::ImagePtr img = decode(bytes);
  ASSERT_NE(img, nullptr);
  const bool turned = c.orientation >= 5;
  ASSERT_EQ(img->w(), turned ? src_h : src_w);
  ASSERT_EQ(img->h(), turned ? src_w : src_h);
  if (c.depth != 0) {
    ASSERT_EQ(img->d(), c.depth);
  }
  ASSERT_TRUE(img->d() == 3 || img->d() == 4);

  int mismatches = 0;
  for (int y = 0; y < img->h(); ++y)
    for (int x = 0; x < img->w(); ++x) {
      int sx = 0, sy = 0;
      stored_position(c.orientation, x, y, sx, sy);
      const bool near_edge = std::abs(2 * sx + 1 - src_w) < 2 * c.margin ||
                             std::abs(2 * sy + 1 - src_h) < 2 * c.margin;
      if (near_edge) continue;
      const Rgba want = source_pixel(c.source, sx, sy);
      const int alpha = img->d() == 4 ? testing_support::at(img.get(), x, y, 3) : 255;
      const int got[4] = {testing_support::at(img.get(), x, y, 0),
                          testing_support::at(img.get(), x, y, 1),
                          testing_support::at(img.get(), x, y, 2), alpha};
      const int wanted[4] = {want.r, want.g, want.b, want.a};
      // A see-through pixel's colour is not shown.
      const int first_shown = want.a == 0 ? 3 : 0;
      for (int ch = first_shown; ch < 4; ++ch)
        if (std::abs(got[ch] - wanted[ch]) > c.tolerance && ++mismatches <= 5)
          ADD_FAILURE() << "(" << x << ", " << y << ") channel " << ch << ": " << got[ch]
                        << ", want " << wanted[ch];
    }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(RealEncoders, DecodedFormats, ::testing::ValuesIn(cases),
                         ::testing::PrintToStringParamName());

// A GIF frame smaller than its logical screen is shown in its place on the
// screen, which is transparent where the frame leaves it uncovered.
TEST_F(Encoded, GifFrameIsPlacedOnItsLogicalScreen) {
  const imagecore::ImagePtr img =
      decode(encode("convert src.png -page 40x20+4+2 out.gif", "out.gif"));
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->w(), 40);
  ASSERT_EQ(img->h(), 20);
  ASSERT_EQ(img->d(), 4);
  struct {
    int x, y;
    Rgba want;
  } places[] = {{0, 0, {0, 0, 0, 0}},
                {3, 2, {0, 0, 0, 0}},
                {4, 2, quadrant_colour[0]},
                {4 + src_w - 1, 2, quadrant_colour[1]},
                {4, 2 + src_h - 1, quadrant_colour[2]},
                {4 + src_w - 1, 2 + src_h - 1, quadrant_colour[3]},
                {4 + src_w, 2 + src_h - 1, {0, 0, 0, 0}},
                {39, 19, {0, 0, 0, 0}}};
  for (const auto& p : places) {
    const int got[4] = {
        testing_support::at(img.get(), p.x, p.y, 0), testing_support::at(img.get(), p.x, p.y, 1),
        testing_support::at(img.get(), p.x, p.y, 2), testing_support::at(img.get(), p.x, p.y, 3)};
    const int want[4] = {p.want.r, p.want.g, p.want.b, p.want.a};
    for (int c = p.want.a == 0 ? 3 : 0; c < 4; ++c)
      EXPECT_EQ(got[c], want[c]) << p.x << ", " << p.y << " channel " << c;
  }
}

// 16-bit samples come to 8 as libtiff rounds them, v * 255 / 65535 to
// nearest, not by their high byte (which Pillow takes): 0x8100 is 128, where
// its high byte is 129, and 0x00FF is 1.
TEST_F(Encoded, SixteenBitTiffSamplesAreRounded) {
  const unsigned samples[6] = {0x8100, 0x00FF, 0xFFFF, 0x0000, 0x7FFF, 0x1234};
  const int rounded[6] = {128, 1, 255, 0, 127, 18};
  std::string ppm = "P6\n2 1\n65535\n";
  for (unsigned s : samples) ppm += {char(s >> 8), char(s & 0xFF)};
  testing_support::write_file(folder_.file("deep.ppm"), Bytes(ppm.begin(), ppm.end()));
  const imagecore::ImagePtr img =
      decode(encode("convert deep.ppm -depth 16 -compress none out.tiff", "out.tiff"));
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->d(), 3);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(testing_support::at(img.get(), i / 3, 0, i % 3), rounded[i]);
}

// Pillow writes the profile into the PNG; each encoder carries it over.
TEST_F(Encoded, EmbeddedColourProfilesAreHandedOverWhole) {
  testing_support::run_pillow(
      "from PIL import ImageCms\n"
      "profile = ImageCms.ImageCmsProfile(ImageCms.createProfile(\"sRGB\")).tobytes()\n"
      "open(\"" +
      folder_.file("profile.icc") +
      "\", \"wb\").write(profile)\n"
      "Image.open(\"" +
      folder_.file("src.png") + "\").save(\"" + folder_.file("icc.png") +
      "\", icc_profile=profile)");
  const Bytes profile = read_file(folder_.file("profile.icc"));
  ASSERT_GT(profile.size(), 100u);
  struct {
    const char* tool;  // given the input file's name, then `then`
    const char* then;
    const char* file;
    imagecore::ImagePtr (*decoder)(const unsigned char*, std::size_t, std::uint64_t,
                                   imageio::IccProfile&);
  } carriers[] = {
      {"cwebp -quiet -metadata icc", "-o out.webp", "out.webp", imageio::decode_webp},
      {"convert", "out.tiff", "out.tiff", imageio::decode_tiff},
      {"heif-enc -q 90", "-o out.heic >/dev/null", "out.heic", imageio::decode_heif},
  };
  for (const auto& carrier : carriers) {
    SCOPED_TRACE(carrier.tool);
    const std::string tool = carrier.tool, then = carrier.then;
    const Bytes with = encode(tool + " icc.png " + then, carrier.file);
    const Bytes without = encode(tool + " src.png " + then, carrier.file);
    imageio::IccProfile icc{1, 2, 3};
    EXPECT_NE(carrier.decoder(with.data(), with.size(), imageio::max_picture_pixels, icc), nullptr);
    EXPECT_TRUE(icc == profile);
    EXPECT_NE(carrier.decoder(without.data(), without.size(), imageio::max_picture_pixels, icc),
              nullptr);
    EXPECT_TRUE(icc.empty());
  }
}

// The limit holds at the size the file declares: a picture of exactly the
// limit decodes, one pixel more is refused.
TEST_F(Encoded, EachKindIsHeldToThePictureLimit) {
  const char* commands[][2] = {{"cwebp -quiet -lossless src.png -o out.webp", "out.webp"},
                               {"convert src.png out.gif", "out.gif"},
                               {"convert src.png out.tiff", "out.tiff"},
                               {"heif-enc src.png -o out.heic >/dev/null", "out.heic"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    const Bytes bytes = encode(command[0], command[1]);
    EXPECT_NE(decode(bytes, src_w * src_h), nullptr);
    EXPECT_EQ(decode(bytes, src_w * src_h - 1), nullptr);
  }
}

// Files cut short or with a scrambled middle: refused or decoded, never a
// crash or a read outside them; cut in half, every kind is refused.
TEST_F(Encoded, BrokenFilesAreSkipped) {
  const char* commands[][2] = {
      {"cwebp -quiet -q 80 src.png -o out.webp", "out.webp"},
      {"img2webp -loop 0 -lossless src.png -d 100 other.png -o out.webp 2>/dev/null", "out.webp"},
      {"convert src.png -interlace GIF out.gif", "out.gif"},
      {"convert src.png -compress lzw out.tiff", "out.tiff"},
      {"convert src.png in.tiff && tiffcp -t -w 16 -l 16 in.tiff out.tiff", "out.tiff"},
      {"heif-enc src.png -o out.heic >/dev/null", "out.heic"},
      {"avifenc -s 10 srca.png out.avif >/dev/null", "out.avif"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    const Bytes whole = encode(command[0], command[1]);
    ASSERT_GT(whole.size(), 64u);
    EXPECT_EQ(decode(Bytes(whole.begin(), whole.begin() + whole.size() / 2)), nullptr);
    for (std::size_t cut = imageio::sniffed_bytes + 1; cut < whole.size(); cut += 7) {
      const imagecore::ImagePtr img = decode(Bytes(whole.begin(), whole.begin() + cut));
      EXPECT_TRUE(!img || img->d() == 3 || img->d() == 4);
    }
    for (std::size_t at = 8; at < whole.size(); at += 5) {
      Bytes scrambled = whole;
      for (std::size_t i = at; i < at + 4 && i < scrambled.size(); ++i) scrambled[i] ^= 0x5A;
      const imagecore::ImagePtr img = decode(scrambled);
      EXPECT_TRUE(!img || img->d() == 3 || img->d() == 4);
    }
  }
}

}  // namespace
