// The program's JPEG decoder against the toolkit's own, Fl_JPEG_Image
// reading the same file, over files from real encoders: every picture the
// toolkit decodes must come out byte for byte the same, and every file it
// refuses must be refused.

#include "imageio/jpeg_rgb.h"

#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "imagecore/image.h"
#include "tests/support/encoders.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::run_tool;

// Damage done to the encoded file after the encoder writes it and before either decoder reads it;
// each value has its own branch in damage().
enum class Damage { none, cut_short, scrambled_scan, empty_frame };

// One comparison: the picture's size, the shell command that encodes it, the damage then done to
// the file, and whether both decoders are expected to give a picture.
struct Case {
  // Also the instance's name in the test output, through operator<< and PrintToStringParamName, so
  // it holds only letters, digits and underscores.
  const char* name;
  int w, h;
  // Writes out.jpg in the current folder from src.ppm (a plasma picture of
  // w x h) or src.pgm (its grey version).
  std::string encode;
  Damage damage;
  // The expected outcome for both decoders alike: the test fails if either one decodes when the
  // other refuses.
  bool decodes;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The offset of the first start-of-frame marker, or 0.
std::size_t frame_at(const Bytes& jpeg) {
  // Starts at 2, past the start-of-image marker, and needs bytes i to i + 8, which cover the
  // marker, length, precision, height and width. The markers taken are C0, C1, C2, C9 and CA.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1 || jpeg[i + 1] == 0xC2 ||
                            jpeg[i + 1] == 0xC9 || jpeg[i + 1] == 0xCA))
      return i;
  // No frame can start at 0, since the search begins at 2, so 0 means none was found.
  return 0;
}

void damage(Bytes& jpeg, Damage how) {
  switch (how) {
    case Damage::none: break;
    // Keeps the first three fifths, e.g. a 1000-byte file becomes 600 bytes, dropping the
    // end-of-image marker with the rest.
    case Damage::cut_short: jpeg.resize(jpeg.size() * 3 / 5); break;
    case Damage::scrambled_scan:
      // Overwrites 64 bytes from the middle with i * 37 cut to a byte (at i = 100, 3700 mod 256 =
      // 116), so every run damages the same bytes in the same way.
      for (std::size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 64; ++i)
        jpeg[i] = std::uint8_t(i * 37);
      break;
    case Damage::empty_frame: {
      const std::size_t sof = frame_at(jpeg);
      // A fatal assertion is allowed here because damage() returns void.
      ASSERT_NE(sof, 0u);
      // After the marker come two length bytes and one precision byte, then height at sof + 5 and
      // width at sof + 7. Zeroing both declares a 0 x 0 picture, which both decoders must refuse.
      for (std::size_t i = sof + 5; i < sof + 9; ++i) jpeg[i] = 0;  // height and width
      break;
    }
  }
}

// Every cjpeg case encodes at quality 90, then adds its own options.
const std::string cjpeg = "cjpeg -quality 90 ";

// Covers each chroma sampling, progressive, optimised and arithmetic coding, restart intervals,
// RGB and grey samples, and sizes that are not whole blocks (37 x 23, 1 x 1). Three damaged files
// must still decode; a zero-sized frame and a CMYK file must be refused by both.
const Case cases[] = {
    {"baseline_420", 64, 48, cjpeg + "-sample 2x2 src.ppm > out.jpg", Damage::none, true},
    {"baseline_422", 64, 48, cjpeg + "-sample 2x1 src.ppm > out.jpg", Damage::none, true},
    {"baseline_444", 64, 48, cjpeg + "-sample 1x1 src.ppm > out.jpg", Damage::none, true},
    {"baseline_440", 64, 48, cjpeg + "-sample 1x2 src.ppm > out.jpg", Damage::none, true},
    {"progressive", 64, 48, cjpeg + "-progressive src.ppm > out.jpg", Damage::none, true},
    {"optimised_tables", 64, 48, cjpeg + "-optimize src.ppm > out.jpg", Damage::none, true},
    {"arithmetic", 64, 48, cjpeg + "-arithmetic src.ppm > out.jpg", Damage::none, true},
    {"restart_every_row", 64, 48, cjpeg + "-restart 1 src.ppm > out.jpg", Damage::none, true},
    {"restart_every_3_blocks", 64, 48, cjpeg + "-restart 3B src.ppm > out.jpg", Damage::none, true},
    {"rgb_samples", 64, 48, cjpeg + "-rgb src.ppm > out.jpg", Damage::none, true},
    {"greyscale", 64, 48, cjpeg + "-grayscale src.ppm > out.jpg", Damage::none, true},
    {"grey_source", 33, 17, cjpeg + "src.pgm > out.jpg", Damage::none, true},
    {"one_pixel", 1, 1, cjpeg + "src.ppm > out.jpg", Damage::none, true},
    {"odd_420", 37, 23, cjpeg + "-sample 2x2 src.ppm > out.jpg", Damage::none, true},
    {"odd_422_progressive", 101, 7, cjpeg + "-sample 2x1 -progressive src.ppm > out.jpg",
     Damage::none, true},
    {"odd_444_restarts", 9, 131, cjpeg + "-sample 1x1 -restart 2 src.ppm > out.jpg", Damage::none,
     true},
    {"imagemagick_422", 45, 30, "convert src.ppm -quality 85 -sampling-factor 4:2:2 out.jpg",
     Damage::none, true},
    {"imagemagick_progressive", 45, 30, "convert src.ppm -quality 75 -interlace Plane out.jpg",
     Damage::none, true},
    {"pillow_444", 50, 31,
     "/usr/bin/python3 -c 'from PIL import Image\n"
     "Image.open(\"src.ppm\").save(\"out.jpg\", quality=95, subsampling=0)'",
     Damage::none, true},
    {"pillow_grey_progressive", 50, 31,
     "/usr/bin/python3 -c 'from PIL import Image\n"
     "Image.open(\"src.pgm\").save(\"out.jpg\", quality=80, progressive=True)'",
     Damage::none, true},
    {"exif_turned", 40, 24,
     cjpeg + "src.ppm > out.jpg && exiftool -q -overwrite_original -n -Orientation=6 out.jpg",
     Damage::none, true},
    {"large_odd", 1023, 769, cjpeg + "-sample 2x2 src.ppm > out.jpg", Damage::none, true},
    {"cut_short", 64, 48, cjpeg + "src.ppm > out.jpg", Damage::cut_short, true},
    {"progressive_cut_short", 64, 48, cjpeg + "-progressive src.ppm > out.jpg", Damage::cut_short,
     true},
    {"scrambled_scan", 64, 48, cjpeg + "src.ppm > out.jpg", Damage::scrambled_scan, true},
    {"empty_frame", 64, 48, cjpeg + "src.ppm > out.jpg", Damage::empty_frame, false},
    {"cmyk", 40, 24, "convert src.ppm -colorspace CMYK out.jpg", Damage::none, false},
};

class JpegRgbAgainstToolkit : public ::testing::TestWithParam<Case> {};

TEST_P(JpegRgbAgainstToolkit, SameBytesOrBothRefuse) {
  const Case c = GetParam();
  const testing_support::TempFolder folder;
  // Draws a plasma picture from seed 7, so every run encodes the same pixels. It is saved as an
  // 8-bit PPM and a grey PGM. The case's command then runs in the same folder, so the relative
  // names src.ppm and out.jpg resolve there.
  run_tool("cd " + folder.path() + " && convert -seed 7 -size " + std::to_string(c.w) + "x" +
           std::to_string(c.h) + " plasma:fractal -depth 8 src.ppm && convert src.ppm src.pgm && " +
           c.encode);
  Bytes jpeg = read_file(folder.file("out.jpg"));
  // An empty file means the encoder wrote nothing; this check comes before damage() indexes into
  // it.
  ASSERT_FALSE(jpeg.empty());
  damage(jpeg, c.damage);
  // Written back because the toolkit reads from the path while ours reads the buffer, so both
  // decoders see the same damaged bytes.
  testing_support::write_file(folder.file("out.jpg"), jpeg);

  const Fl_JPEG_Image toolkit(folder.file("out.jpg").c_str());
  const imagecore::ImagePtr ours = imageio::decode_rgb_jpeg(jpeg.data(), jpeg.size());
  ASSERT_EQ(imagecore::shape_of(&toolkit).has_value(), c.decodes);
  ASSERT_EQ(ours != nullptr, c.decodes);
  // A refused picture leaves nothing to compare.
  if (!c.decodes) return;
  EXPECT_EQ(ours->w(), toolkit.w());
  EXPECT_EQ(ours->h(), toolkit.h());
  EXPECT_EQ(ours->d(), toolkit.d());
  // The shape is checked first, so a size mismatch is reported apart from a difference in pixel
  // bytes.
  EXPECT_TRUE(testing_support::bytes_of(ours.get()) == testing_support::bytes_of(&toolkit));
}

INSTANTIATE_TEST_SUITE_P(RealEncoders, JpegRgbAgainstToolkit, ::testing::ValuesIn(cases),
                         ::testing::PrintToStringParamName());

// Pictures above the toolkit's limit on picture bytes are refused, as the
// toolkit's decoders refuse them; at the limit they decode.
TEST(JpegRgb, HeldToTheToolkitsLimit) {
  const testing_support::TempFolder folder;
  // 20 x 10 pixels of 3 bytes each, 600 bytes in all.
  run_tool("cd " + folder.path() +
           " && convert -seed 7 -size 20x10 plasma:fractal src.ppm && cjpeg src.ppm > out.jpg");
  const Bytes jpeg = read_file(folder.file("out.jpg"));
  // The toolkit's limit is process-wide state, so it is restored for the tests that follow.
  const std::size_t saved = Fl_RGB_Image::max_size();
  Fl_RGB_Image::max_size(20 * 10 * 3);
  EXPECT_NE(imageio::decode_rgb_jpeg(jpeg.data(), jpeg.size()), nullptr);
  // Exactly 600 bytes decodes and 599 refuses, so a picture equal to the limit is allowed.
  Fl_RGB_Image::max_size(20 * 10 * 3 - 1);
  EXPECT_EQ(imageio::decode_rgb_jpeg(jpeg.data(), jpeg.size()), nullptr);
  Fl_RGB_Image::max_size(saved);
}

}  // namespace
