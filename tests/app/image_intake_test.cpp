// Dropped texts against real files in a temporary folder: which picture, if
// any, ends up shown.

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Shared_Image.H>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/wmain.h"
#include "tests/app/controller.h"
#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/encoders.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::encode_jpeg;
using testing_support::encode_png;
using testing_support::write_file;

Bytes solid(int w, int h, int channels, std::initializer_list<int> value) {
  Bytes out(std::size_t(w) * h * channels);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::uint8_t(value.begin()[i % channels]);
  return out;
}

class Intake : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every file gets its own size, so the shown picture tells which it was.
    write_file(dir.file("red.png"), encode_png(40, 20, 3, solid(40, 20, 3, {255, 0, 0})));
    write_file(dir.file("blue.png"), encode_png(41, 20, 3, solid(41, 20, 3, {0, 0, 255})));
    write_file(dir.file("photo.jpg"), encode_jpeg(42, 20, 3, solid(42, 20, 3, {0, 200, 0})));
    write_file(dir.file("jpeg named.png"), encode_jpeg(43, 20, 3, solid(43, 20, 3, {9, 9, 9})));
    auto bmp = BmpBuilder::info(44, 20, 24);
    bmp.zeros(44 * 3 * 20);
    write_file(dir.file("pic.bmp"), bmp.bytes);
    write_file(dir.file("notes.txt"), Bytes(100, 'x'));
    Bytes png = encode_png(45, 20, 3, solid(45, 20, 3, {1, 2, 3}));
    png[0] = 0;  // byte 0 is not looked at: sniffed as PNG (libpng then refuses it)
    write_file(dir.file("odd.png"), png);
    Bytes jpeg32 = {0xFF, 0xD8, 0xFF};
    jpeg32.resize(32, 0);
    write_file(dir.file("tiny32.jpg"), jpeg32);
    jpeg32.push_back(0);
    write_file(dir.file("tiny33.jpg"), jpeg32);
    Bytes fake_bmp = {'B', 'M'};
    fake_bmp.resize(200, 0xAB);
    write_file(dir.file("broken.bmp"), fake_bmp);
    write_file(dir.file("\xC3\xA9t\xC3\xA9 photo.png"),
               encode_png(46, 20, 3, solid(46, 20, 3, {5, 5, 5})));
    write_file(dir.file("grey.png"), encode_png(47, 20, 1, solid(47, 20, 1, {77})));
    write_file(dir.file("caf\xE9.png"), encode_png(48, 20, 3, solid(48, 20, 3, {6, 6, 6})));
    write_file(dir.file("new\nline.png"), encode_png(49, 20, 3, solid(49, 20, 3, {7, 7, 7})));
    // Opened only if the name above were cut at its line feed.
    write_file(dir.file("new"), encode_png(50, 20, 3, solid(50, 20, 3, {8, 8, 8})));
    write_file(dir.file("thin.png"), encode_png(3, 5000, 3, solid(3, 5000, 3, {4, 4, 4})));
    mkfifo(dir.file("pipe").c_str(), 0600);
  }

  void TearDown() override { close_controller(m); }

  void drop(const std::string& text) { m.on_drop_files(m.viewer, text.c_str()); }

  // Drops a file after red.png: either the file is shown whole, or red.png
  // stays, unchanged.
  void drop_over_previous(const std::string& path) {
    drop(dir.file("red.png"));
    const Fl_RGB_Image* before = m.current_image;
    drop(path);
    if (m.current_image == before) {
      EXPECT_EQ(shown(), 40) << path;
      EXPECT_EQ(testing_support::at(m.viewer->image_copy(), 39, 19, 0), 255) << path;
    } else {
      EXPECT_EQ(shown(), 160) << path;
      EXPECT_EQ(m.viewer->image_copy()->h(), 120) << path;
    }
  }

  // Width of the picture shown, 0 for none.
  int shown() const { return m.viewer->image_copy() ? m.viewer->image_copy()->w() : 0; }

  testing_support::TempFolder dir;
  WMain m{0, nullptr};
};

TEST_F(Intake, TableOfDrops) {
  const std::string d = dir.path();
  struct {
    std::string text;
    int width;
  } cases[] = {
      {d + "/red.png", 40},
      {"file://" + d + "/photo.jpg", 42},
      {"file://localhost" + d + "/red.png", 40},
      {"file://" + d + "/%C3%A9t%C3%A9%20photo.png", 46},
      {d + "/\xC3\xA9t\xC3\xA9 photo.png", 46},
      {"file://" + d + "/caf%E9.png", 48},  // a name that is not UTF-8
      {d + "/caf\xE9.png", 48},
      {"file://" + d + "/new%0Aline.png", 49},
      {"file://" + d + "/new%0Aline.png\r\nfile://" + d + "/red.png\r\n", 49},
      {"file://" + d + "/red.png\r\nfile://" + d + "/blue.png\r\n", 40},
      {d + "/blue.png\n", 41},
      {"\n\n" + d + "/blue.png", 41},
      {d + "/notes.txt\n" + d + "/blue.png", 41},
      {d + "/red.png\n" + d + "/blue.png", 40},
      {d + "/tiny32.jpg\n" + d + "/tiny33.jpg\n" + d + "/photo.jpg", 42},
      {d + "/jpeg named.png", 43},
      {d + "/thin.png", 3},  // fitted to 1 x 440
      {d + "/broken.bmp\n" + d + "/pic.bmp", 44},
      {d + "/missing.png\n" + d + "\n" + d + "/pipe\n" + d + "/red.png", 40},
  };
  for (const auto& c : cases) {
    drop(c.text);
    EXPECT_EQ(shown(), c.width) << c.text;
    EXPECT_EQ(m.current_image ? m.current_image->w() : 0, c.width) << c.text;
    EXPECT_EQ(m.viewer->display_h(), 440) << c.text;
  }
}

TEST_F(Intake, DecoderFollowsTheBytesNotTheName) {
  // A JPEG's pixels, as the toolkit's JPEG reader gives them from the file.
  drop(dir.file("jpeg named.png"));
  const Fl_JPEG_Image jpeg(dir.file("jpeg named.png").c_str());
  ASSERT_NE(m.current_image, nullptr);
  EXPECT_EQ(testing_support::bytes_of(m.current_image), testing_support::bytes_of(&jpeg));
  drop(dir.file("red.png"));
  EXPECT_NE(dynamic_cast<Fl_PNG_Image*>(m.current_image), nullptr);
}

TEST_F(Intake, NothingDecodableKeepsThePreviousPicture) {
  drop(dir.file("red.png"));
  const Fl_RGB_Image* before = m.current_image;
  drop(dir.file("notes.txt") + "\n" + dir.file("tiny33.jpg") + "\n" + dir.file("broken.bmp") +
       "\n\n" + dir.file("pipe"));
  EXPECT_EQ(m.current_image, before);
  EXPECT_EQ(shown(), 40);
}

// The toolkit files pictures decoded from memory in its shared-image cache;
// none of those entries may outlive the picture it points at.
TEST_F(Intake, DecodedPicturesLeaveNothingInTheSharedImageCache) {
  for (const char* name : {"red.png", "photo.jpg", "grey.png", "blue.png", "photo.jpg"}) {
    drop(dir.file(name));
    EXPECT_EQ(Fl_Shared_Image::num_images(), 0) << name;
  }
  EXPECT_EQ(shown(), 42);
}

TEST_F(Intake, IgnoresOtherViewersAndEmptyText) {
  Fl_ImageViewer other(0, 0, 10, 10);
  m.on_drop_files(&other, dir.file("red.png").c_str());
  m.on_drop_files(m.viewer, nullptr);
  m.on_drop_files(m.viewer, "");
  EXPECT_EQ(m.current_image, nullptr);
  EXPECT_EQ(shown(), 0);
}

TEST_F(Intake, GreyPicturesAreShownInColourDepth) {
  drop(dir.file("grey.png"));
  ASSERT_NE(m.current_image, nullptr);
  EXPECT_EQ(m.current_image->d(), 3);
  EXPECT_EQ(testing_support::at(m.current_image, 5, 5, 0), 77);
  EXPECT_EQ(testing_support::at(m.current_image, 5, 5, 2), 77);
  EXPECT_NE(m.viewer->display_copy(), nullptr);
}

// Every prefix and many corruptions of real files: each is shown whole or
// skipped, leaving the previous picture in place, and the sanitizer build
// proves no read leaves the file's buffer.
TEST_F(Intake, BrokenJpegAndPngFilesAreSkippedSafely) {
  Bytes noise(160 * 120 * 4);
  std::uint32_t s = 5;
  for (auto& b : noise) b = std::uint8_t((s = s * 1664525u + 1013904223u) >> 24);
  const Bytes jpeg = encode_jpeg(160, 120, 3, noise, 85);
  const Bytes png = encode_png(160, 120, 3, noise);
  const Bytes ycck = testing_support::encode_cmyk_jpeg(160, 120, noise, true, true, 85);
  ASSERT_GT(jpeg.size(), 5000u);
  for (const Bytes* original : {&jpeg, &png, &ycck}) {
    std::vector<std::size_t> cuts = {33, 100, 300, 600, 1000, 5000, original->size() - 1};
    for (std::size_t cut = 40; cut < original->size(); cut += original->size() / 40)
      cuts.push_back(cut);
    for (std::size_t cut : cuts) {
      write_file(dir.file("cut"), Bytes(original->begin(), original->begin() + cut));
      drop_over_previous(dir.file("cut"));
      // libpng stops at the first missing byte; libjpeg fills in what is cut.
      if (original == &png) {
        EXPECT_EQ(shown(), 40) << "png cut at " << cut;
      }
    }
    for (std::size_t at = 3; at < original->size(); at += original->size() / 60) {
      Bytes broken = *original;
      broken[at] ^= 0x5A;
      broken[(at * 7) % broken.size()] = 0xFF;
      write_file(dir.file("corrupt"), broken);
      drop_over_previous(dir.file("corrupt"));
    }
  }
  // A marker segment whose declared length runs far past the end.
  Bytes app1 = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFE};
  app1.resize(40, 0x41);
  write_file(dir.file("app1"), app1);
  drop_over_previous(dir.file("app1"));
  EXPECT_EQ(shown(), 40);
}

}  // namespace
