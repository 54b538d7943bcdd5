// Pictures written by real encoders (ImageMagick, Pillow, exiftool, libjpeg)
// and dropped on the program: each is shown as its author saw it. Sizes and
// pixels are worked out by hand from what was written.

#include <FL/Fl_JPEG_Image.H>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/wmain.h"
#include "tests/app/controller.h"
#include "tests/support/encoders.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Colour = std::vector<int>;
using testing_support::run_pillow;
using testing_support::run_tool;

// A pixel of the shown picture and what it must hold, channel by channel.
struct Probe {
  int x, y;
  Colour value;
};

struct Written {
  std::string name;
  std::string file;  // the extension tells the encoder what to write
  std::function<void(const std::string& path)> write;
  int w, h, d;
  int tolerance;  // 0 for lossless files, JPEG's loss for the others
  std::vector<Probe> probes;
};

std::ostream& operator<<(std::ostream& os, const Written& c) { return os << c.name; }

// The JPEGs hold four flat quadrants, each 32 x 16 and so whole blocks of
// the encoders' sampling: stored top-left red, top-right green, bottom-left
// blue, bottom-right white.
const Colour red = {220, 40, 40}, green = {40, 200, 60}, blue = {30, 60, 210},
             white = {250, 250, 250};
const char* const magick_quadrants =
    "convert -size 32x16 'xc:rgb(220,40,40)' 'xc:rgb(40,200,60)' +append "
    "\\( -size 32x16 'xc:rgb(30,60,210)' 'xc:rgb(250,250,250)' +append \\) -append ";
const char* const pillow_quadrants =
    "im = Image.new(\"RGB\", (64, 32))\n"
    "im.paste((220, 40, 40), (0, 0, 32, 16))\n"
    "im.paste((40, 200, 60), (32, 0, 64, 16))\n"
    "im.paste((30, 60, 210), (0, 16, 32, 32))\n"
    "im.paste((250, 250, 250), (32, 16, 64, 32))\n";

// The centres of the four quadrants of a shown w x h picture.
std::vector<Probe> quadrants(int w, int h, Colour tl, Colour tr, Colour bl, Colour br) {
  return {{w / 4, h / 4, tl},
          {3 * w / 4, h / 4, tr},
          {w / 4, 3 * h / 4, bl},
          {3 * w / 4, 3 * h / 4, br}};
}

std::function<void(const std::string&)> shell(const std::string& command) {
  return [command](const std::string& path) { run_tool(command + " '" + path + "'"); };
}

// An ImageMagick JPEG of the quadrants, tagged by exiftool in little-endian
// Exif, after ImageMagick's JFIF segment.
std::function<void(const std::string&)> magick_tagged(int orientation,
                                                      const std::string& options = "") {
  return [=](const std::string& path) {
    run_tool(std::string(magick_quadrants) + options + " -quality 95 '" + path + "'");
    run_tool("exiftool -q -q -overwrite_original -ExifByteOrder=II -Orientation#=" +
             std::to_string(orientation) + " '" + path + "'");
  };
}

// A Pillow JPEG of the quadrants with Pillow's own Exif (big-endian), as its
// first segment.
std::function<void(const std::string&)> pillow_tagged(int orientation,
                                                      const std::string& mode = "RGB") {
  return [=](const std::string& path) {
    run_pillow(std::string(pillow_quadrants) + "im = im.convert(\"" + mode + "\")\n" +
               "exif = Image.Exif()\nexif[0x0112] = " + std::to_string(orientation) + "\n" +
               "im.save(\"" + path + "\", quality=95, exif=exif)\n");
  };
}

// libjpeg's own four-channel files. Stored samples, inverted (255 is no
// ink): top-left (255, 51, 102, 200) shows (200, 40, 80), top-right
// (51, 255, 102, 255) shows (51, 255, 102), bottom-left (0, 0, 255, 255)
// blue and bottom-right all 255 white. Files without Adobe's marker store
// ink amounts, 255 minus these.
std::function<void(const std::string&)> libjpeg_cmyk(bool ycck, bool adobe_marker) {
  return [=](const std::string& path) {
    const Bytes stored[4] = {
        {255, 51, 102, 200}, {51, 255, 102, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    Bytes samples;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        for (std::uint8_t s : stored[(y / 16) * 2 + x / 32])
          samples.push_back(adobe_marker ? s : std::uint8_t(255 - s));
    testing_support::write_file(
        path, testing_support::encode_cmyk_jpeg(64, 32, samples, ycck, adobe_marker));
  };
}
const Colour ink_tl = {200, 40, 80}, ink_tr = {51, 255, 102}, ink_bl = {0, 0, 255},
             ink_br = {255, 255, 255};

// Three by two primaries: red, yellow, cyan over blue, white, black.
const std::string magick_primaries =
    "convert -size 1x1 xc:red xc:yellow xc:cyan +append "
    "\\( -size 1x1 xc:blue xc:white xc:black +append \\) -append ";

// The primaries as 16-bit pixels show them: the low bits of each channel are
// 0, so 255 is 248 in 5 bits and green's 255 is `green_full` (252 in 6 bits,
// 248 in 5).
std::vector<Probe> primaries(int green_full) {
  return {{0, 0, {248, 0, 0}}, {1, 0, {248, green_full, 0}},   {2, 0, {0, green_full, 248}},
          {0, 1, {0, 0, 248}}, {1, 1, {248, green_full, 248}}, {2, 1, {0, 0, 0}}};
}

// A Pillow 3 x 2 RGBA BMP, all (220, 40, 40) with alpha 0, changed by `more`.
std::function<void(const std::string&)> pillow_bmp(const std::string& more) {
  return [more](const std::string& path) {
    run_pillow("im = Image.new(\"RGBA\", (3, 2), (220, 40, 40, 0))\n" + more + "im.save(\"" + path +
               "\")\n");
  };
}

const std::vector<Probe> zero_fourth_byte = {{0, 0, {220, 40, 40, 255}},
                                             {2, 1, {220, 40, 40, 255}}};
const std::vector<Probe> varying_alpha = {{0, 0, {220, 40, 40, 0}}, {2, 1, {10, 20, 30, 1}}};

std::vector<Written> cases() {
  const int jpeg_loss = 8;
  return {
      // Exif orientations: the stored quadrants as they must be seen.
      {"Orientation1", "picture.jpg", magick_tagged(1), 64, 32, 3, jpeg_loss,
       quadrants(64, 32, red, green, blue, white)},
      {"Orientation2MirroredLeftToRight", "picture.jpg", pillow_tagged(2), 64, 32, 3, jpeg_loss,
       quadrants(64, 32, green, red, white, blue)},
      {"Orientation3HalfTurn", "picture.jpg", magick_tagged(3), 64, 32, 3, jpeg_loss,
       quadrants(64, 32, white, blue, green, red)},
      {"Orientation4MirroredTopToBottom", "picture.jpg", pillow_tagged(4), 64, 32, 3, jpeg_loss,
       quadrants(64, 32, blue, white, red, green)},
      {"Orientation5Transposed", "picture.jpg", magick_tagged(5), 32, 64, 3, jpeg_loss,
       quadrants(32, 64, red, blue, green, white)},
      {"Orientation6PhonePortrait", "picture.jpg", pillow_tagged(6), 32, 64, 3, jpeg_loss,
       quadrants(32, 64, blue, red, white, green)},
      {"Orientation7Transversed", "picture.jpg", magick_tagged(7), 32, 64, 3, jpeg_loss,
       quadrants(32, 64, white, green, blue, red)},
      {"Orientation8", "picture.jpg", pillow_tagged(8), 32, 64, 3, jpeg_loss,
       quadrants(32, 64, green, white, red, blue)},
      // Grey levels 0.299 R + 0.587 G + 0.114 B of the quadrants (94, 136,
      // 68, 250), turned as orientation 8 and widened to RGB.
      {"GreyOrientation8", "picture.jpg", pillow_tagged(8, "L"), 32, 64, 3, jpeg_loss,
       quadrants(32, 64, {136, 136, 136}, {250, 250, 250}, {94, 94, 94}, {68, 68, 68})},
      // Four-channel JPEGs.
      {"MagickCmyk", "picture.jpg",
       shell(std::string(magick_quadrants) + "-colorspace CMYK -quality 95"), 64, 32, 3, jpeg_loss,
       quadrants(64, 32, red, green, blue, white)},
      {"PillowCmyk", "picture.jpg",
       [](const std::string& path) {
         run_pillow(std::string(pillow_quadrants) + "im.convert(\"CMYK\").save(\"" + path +
                    "\", quality=95)\n");
       },
       64, 32, 3, jpeg_loss, quadrants(64, 32, red, green, blue, white)},
      {"MagickCmykPhonePortrait", "picture.jpg", magick_tagged(6, "-colorspace CMYK"), 32, 64, 3,
       jpeg_loss, quadrants(32, 64, blue, red, white, green)},
      {"LibjpegYcck", "picture.jpg", libjpeg_cmyk(true, true), 64, 32, 3, jpeg_loss,
       quadrants(64, 32, ink_tl, ink_tr, ink_bl, ink_br)},
      {"LibjpegCmykWithAdobeMarker", "picture.jpg", libjpeg_cmyk(false, true), 64, 32, 3, jpeg_loss,
       quadrants(64, 32, ink_tl, ink_tr, ink_bl, ink_br)},
      {"LibjpegCmykWithoutAdobeMarker", "picture.jpg", libjpeg_cmyk(false, false), 64, 32, 3,
       jpeg_loss, quadrants(64, 32, ink_tl, ink_tr, ink_bl, ink_br)},
      // 16-bit BMPs with 124-byte headers.
      {"MagickRgb565", "picture.bmp", shell(magick_primaries + "-define bmp:subtype=RGB565"), 3, 2,
       3, 0, primaries(252)},
      {"MagickRgb555", "picture.bmp", shell(magick_primaries + "-define bmp:subtype=RGB555"), 3, 2,
       3, 0, primaries(248)},
      // 32-bit BMPs: a fourth byte that is 0 everywhere is no alpha; one
      // that varies is kept.
      {"PillowZeroFourthByte", "picture.bmp", pillow_bmp(""), 3, 2, 4, 0, zero_fourth_byte},
      {"PillowVaryingAlpha", "picture.bmp", pillow_bmp("im.putpixel((2, 1), (10, 20, 30, 1))\n"), 3,
       2, 4, 0, varying_alpha},
  };
}

class WrittenPicture : public ::testing::TestWithParam<Written> {
 protected:
  void TearDown() override { close_controller(m); }

  testing_support::TempFolder dir;
  WMain m{0, nullptr};
};

TEST_P(WrittenPicture, IsShownAsItsAuthorSawIt) {
  const Written& c = GetParam();
  const std::string path = dir.file(c.file);
  c.write(path);
  m.on_drop_files(m.viewer, path.c_str());
  const Fl_RGB_Image* shown = m.current_image;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->w(), c.w);
  EXPECT_EQ(shown->h(), c.h);
  ASSERT_EQ(shown->d(), c.d);
  EXPECT_EQ(m.viewer->display_h(), 440);
  for (const Probe& p : c.probes)
    for (int ch = 0; ch < c.d; ++ch)
      EXPECT_NEAR(testing_support::at(shown, p.x, p.y, ch), p.value[ch], c.tolerance)
          << "(" << p.x << ", " << p.y << ") channel " << ch;
}

INSTANTIATE_TEST_SUITE_P(RealEncoders, WrittenPicture, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// JPEGs of three channels or one, tagged upright or not tagged at all, are
// only decoded: the same pixels as the toolkit's JPEG reader gives.
TEST(WrittenJpeg, OrdinaryFilesKeepTheToolkitsPixels) {
  testing_support::TempFolder dir;
  WMain m{0, nullptr};
  const std::string files[] = {dir.file("rgb.jpg"), dir.file("grey.jpg"), dir.file("plain.jpg")};
  magick_tagged(1)(files[0]);
  pillow_tagged(1, "L")(files[1]);
  run_tool(std::string(magick_quadrants) + "-quality 80 '" + files[2] + "'");
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    m.on_drop_files(m.viewer, path.c_str());
    Fl_JPEG_Image reference(path.c_str());
    const int depth = reference.d() == 1 ? 3 : reference.d();
    EXPECT_EQ(m.current_image ? m.current_image->d() : 0, depth);
    if (!m.current_image || m.current_image->d() != depth) continue;
    const std::pair<int, int> points[] = {{0, 0}, {17, 9}, {40, 5}, {63, 31}, {20, 30}};
    for (const auto& [x, y] : points)
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(testing_support::at(m.current_image, x, y, ch),
                  testing_support::at(&reference, x, y, reference.d() == 1 ? 0 : ch))
            << "(" << x << ", " << y << ")";
  }
  close_controller(m);
}

}  // namespace
