// Opening files made by real encoders, from a path and from memory, with
// each reason a file is refused; saving PNG and JPEG files that Pillow then
// reads back, and what a failed save leaves behind.

#include "imageio/image_files.h"

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/encoders.h"
#include "tests/support/test_images.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using imageio::OpenStatus;
using imageio::SaveStatus;
using testing_support::run_pillow;
using testing_support::TempFolder;
using testing_support::write_file;

// Checks opening pictures from a narrow path, a wide path and memory, the status given for each
// kind of refused file, and saving PNG and JPEG files that Pillow reads back. Pixel data comes
// from one formula computed alike in C++ and in a Python expression, so files written by either
// side can be compared sample by sample or byte by byte. Pillow runs once per test over a list of
// files and leaves each file's header and raw pixels beside it for the test to read. The save
// tests also list the folder to show that a refused or failed save writes nothing and leaves
// existing files as they were.
Bytes contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sample i of a picture is (37 i + 11) mod 256, in C++ and in Python alike.
Bytes pattern(std::size_t samples) {
  Bytes out(samples);
  // Since 37 is odd, any 256 consecutive samples hold each byte value once. For example, i = 0
  // gives 11, i = 1 gives 48 and i = 7 gives 270 mod 256 = 14.
  for (std::size_t i = 0; i < samples; ++i) out[i] = std::uint8_t((37 * i + 11) % 256);
  return out;
}
std::string python_pattern(int samples) {
  // Builds the same formula as a Python bytes expression, ready to paste into Pillow programs.
  return "bytes((37 * i + 11) % 256 for i in range(" + std::to_string(samples) + "))";
}

// Every pixel of a grey picture as RGB.
Bytes widened(const Bytes& grey) {
  // A grey PNG opens at depth 3, so its expected pixels repeat each grey sample three times.
  Bytes out;
  for (std::uint8_t v : grey) out.insert(out.end(), {v, v, v});
  return out;
}

// Directory order is unspecified, so callers sort the names before comparing lists.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

struct Opened {
  int w, h, d;
  Bytes pixels;
  int tolerance;  // largest difference allowed in any sample
};

void expect_picture(const imageio::OpenedImage& opened, const Opened& want,
                    const std::string& what) {
  // These ASSERTs return only from this helper, so a mismatch stops the checks on this picture
  // while the caller goes on with the next one.
  ASSERT_EQ(opened.status, OpenStatus::opened) << what << ": " << imageio::describe(opened.status);
  ASSERT_TRUE(opened.image) << what;
  ASSERT_EQ(opened.image->w(), want.w) << what;
  ASSERT_EQ(opened.image->h(), want.h) << what;
  ASSERT_EQ(opened.image->d(), want.d) << what;
  const Bytes got = testing_support::bytes_of(opened.image.get());
  ASSERT_EQ(got.size(), want.pixels.size()) << what;
  int worst = 0;
  for (std::size_t i = 0; i < got.size(); ++i)
    worst = std::max(worst, std::abs(got[i] - want.pixels[i]));
  EXPECT_LE(worst, want.tolerance) << what;
}

TEST(OpenImage, OpensFilesOfEachKindFromPathAndMemory) {
  TempFolder dir;
  write_file(dir.file("libpng.png"), testing_support::encode_png(23, 17, 3, pattern(23 * 17 * 3)));
  run_pillow("Image.frombytes(\"RGBA\", (19, 6), " + python_pattern(19 * 6 * 4) + ").save(\"" +
             dir.file("pillow_rgba.png") + "\")\n" + "Image.frombytes(\"L\", (9, 5), " +
             python_pattern(9 * 5) + ").save(\"" + dir.file("pillow_grey.png") + "\")\n" +
             "Image.new(\"RGB\", (32, 16), (200, 40, 90)).save(\"" + dir.file("pillow.jpg") +
             "\", quality=95)");
  Bytes solid;
  for (int i = 0; i < 32 * 16; ++i) solid.insert(solid.end(), {200, 40, 90});
  // The .rgb file beside the BMP holds the BMP's expected packed pixels.
  const std::string bmp_data = std::string(TEST_DATA_DIR) + "/bmp/pillow_24bit";

  struct {
    std::string path;
    Opened want;
  } cases[] = {
      {dir.file("libpng.png"), {23, 17, 3, pattern(23 * 17 * 3), 0}},
      {dir.file("pillow_rgba.png"), {19, 6, 4, pattern(19 * 6 * 4), 0}},
      {dir.file("pillow_grey.png"), {9, 5, 3, widened(pattern(9 * 5)), 0}},
      // A flat colour survives the encoder's colour conversion and rounding
      // within 2 at quality 95.
      {dir.file("pillow.jpg"), {32, 16, 3, solid, 2}},
      {bmp_data + ".bmp", {37, 23, 3, contents(bmp_data + ".rgb"), 0}},
  };
  // Each file is opened three ways, and every way must give the same picture.
  for (const auto& c : cases) {
    expect_picture(imageio::open_image(c.path), c.want, c.path);
    expect_picture(imageio::open_image(platform::widen_utf8(c.path)), c.want, c.path + " (wide)");
    const Bytes bytes = contents(c.path);
    expect_picture(imageio::open_image(bytes.data(), bytes.size()), c.want, c.path + " (memory)");
  }
}

TEST(OpenImage, NamesWhyAFileIsRefused) {
  TempFolder dir;
  const Bytes png = testing_support::encode_png(40, 20, 3, pattern(40 * 20 * 3));
  write_file(dir.file("photo.png"), png);
  write_file(dir.file("cut.png"), Bytes(png.begin(), png.begin() + png.size() / 2));
  write_file(dir.file("notes.txt"), Bytes(100, 'x'));
  // These 32 bytes begin like a JPEG but hold nothing after that, and they are expected to be
  // refused as an unknown kind rather than as broken data.
  Bytes jpeg32 = {0xFF, 0xD8, 0xFF};
  jpeg32.resize(32, 0);
  write_file(dir.file("tiny.jpg"), jpeg32);
  // 60 bytes declaring 37837 x 37837 pixels, above the default limit.
  write_file(dir.file("bomb.bmp"), BmpBuilder::info(37837, 37837, 24).zeros(6).bytes);
  write_file(dir.file("long.bmp"), {'B', 'M'});
  // Extends the two-byte file with zeros to one byte over the file size limit.
  ASSERT_EQ(truncate(dir.file("long.bmp").c_str(), off_t(imageio::max_picture_file_bytes + 1)), 0);
  // A folder under a picture's name cannot be read as a file.
  ASSERT_EQ(mkdir(dir.file("folder.png").c_str(), 0700), 0);

  // A string with an embedded NUL names photo.png up to the NUL, yet it must be refused rather
  // than cut short. Limits of 799 and 800 pixels on the 40 x 20 picture show that a picture
  // exactly at the limit opens.
  struct {
    std::string path;
    std::uint64_t max_pixels;
    OpenStatus want;
  } cases[] = {
      {dir.file("missing.png"), imageio::max_picture_pixels, OpenStatus::cannot_read},
      {dir.file("folder.png"), imageio::max_picture_pixels, OpenStatus::cannot_read},
      {std::string(dir.file("photo.png")).append(1, '\0').append("x"), imageio::max_picture_pixels,
       OpenStatus::cannot_read},
      {"", imageio::max_picture_pixels, OpenStatus::cannot_read},
      {dir.file("notes.txt"), imageio::max_picture_pixels, OpenStatus::unknown_kind},
      {dir.file("tiny.jpg"), imageio::max_picture_pixels, OpenStatus::unknown_kind},
      {dir.file("bomb.bmp"), imageio::max_picture_pixels, OpenStatus::too_large},
      {dir.file("long.bmp"), imageio::max_picture_pixels, OpenStatus::too_large},
      {dir.file("photo.png"), 40 * 20 - 1, OpenStatus::too_large},
      {dir.file("photo.png"), 40 * 20, OpenStatus::opened},
      // A caller's limit above the library's counts as the library's.
      {dir.file("bomb.bmp"), UINT64_MAX, OpenStatus::too_large},
      {dir.file("photo.png"), UINT64_MAX, OpenStatus::opened},
      {dir.file("cut.png"), imageio::max_picture_pixels, OpenStatus::broken_data},
  };
  for (const auto& c : cases) {
    const imageio::OpenedImage opened = imageio::open_image(c.path, c.max_pixels);
    EXPECT_EQ(opened.status, c.want) << c.path << " " << c.max_pixels;
    EXPECT_EQ(bool(opened.image), c.want == OpenStatus::opened) << c.path;
    // Bytes in memory are refused for the same reasons, reading aside.
    if (c.want == OpenStatus::cannot_read || c.path == dir.file("long.bmp")) continue;
    const Bytes bytes = contents(c.path);
    EXPECT_EQ(imageio::open_image(bytes.data(), bytes.size(), c.max_pixels).status, c.want)
        << c.path << " in memory";
  }
  // A null pointer with a nonzero size is refused as an unknown kind and is not read.
  EXPECT_EQ(imageio::open_image(nullptr, 1000).status, OpenStatus::unknown_kind);
}

// Fl_RGB_Image::max_size is one value for the whole program. The test sets a distinctive value,
// checks that open_image leaves it alone, then restores the earlier value so later tests see what
// they started with.
TEST(OpenImage, LeavesTheProgramsOwnToolkitLimitAsItWas) {
  TempFolder dir;
  write_file(dir.file("photo.png"), testing_support::encode_png(4, 4, 3, pattern(48)));
  const std::size_t before = Fl_RGB_Image::max_size();
  Fl_RGB_Image::max_size(12345678);
  EXPECT_EQ(imageio::open_image(dir.file("photo.png")).status, OpenStatus::opened);
  EXPECT_EQ(Fl_RGB_Image::max_size(), 12345678u);
  Fl_RGB_Image::max_size(before);
}

// What Pillow reads from a file: its format, mode, size and pixels.
struct PillowRead {
  std::string header;  // "FORMAT MODE W H"
  Bytes pixels;
};

// Each file read by one Pillow run, which leaves PATH.txt and PATH.raw.
std::vector<PillowRead> read_with_pillow(const std::vector<std::string>& paths) {
  // Each path is quoted and followed by a comma, which Python accepts after the last list item
  // too, so one Python run reads every file.
  std::string list;
  for (const std::string& path : paths) list += "\"" + path + "\", ";
  run_pillow(
      "for p in [" + list +
      "]:\n"
      "    im = Image.open(p)\n"
      "    im.load()\n"
      "    open(p + \".txt\", \"w\").write(f\"{im.format} {im.mode} {im.width} {im.height}\")\n"
      "    open(p + \".raw\", \"wb\").write(im.tobytes())");
  std::vector<PillowRead> reads;
  for (const std::string& path : paths) {
    // The .txt and .raw files are written beside each input, which is why later folder listings
    // include them.
    const Bytes header = contents(path + ".txt");
    reads.push_back({std::string(header.begin(), header.end()), contents(path + ".raw")});
  }
  return reads;
}

// An image whose rows lie `pad` bytes apart beyond their pixels, the padding
// filled with a value no pixel has.
imagecore::ImagePtr padded_image(int w, int h, int d, int pad, const Bytes& packed) {
  // Rows lie stride = w * d + pad bytes apart. With pad 0 the line size passed is 0, which the
  // toolkit takes as rows packed w * d apart.
  const std::size_t row = std::size_t(w) * d, stride = row + pad;
  imagecore::PixelArray array(new unsigned char[stride * h]);
  for (int y = 0; y < h; ++y) {
    std::copy(packed.begin() + y * row, packed.begin() + (y + 1) * row, array.get() + y * stride);
    // Filling the padding lets a saver that ignores the line size show up as wrong pixels in the
    // read-back file.
    std::fill(array.get() + y * stride + row, array.get() + (y + 1) * stride, 0xEE);
  }
  return imagecore::ImagePtr(new Fl_RGB_Image(array.release(), w, h, d, pad ? int(stride) : 0));
}

// Depths 1 to 4 must come back as Pillow modes L, LA, RGB and RGBA with exactly the samples saved.
// The padded rows check that the saver reads each row at its line size.
TEST(SaveImage, PngReadsBackExactlyAtEveryDepth) {
  TempFolder dir;
  struct {
    int w, h, d, pad;
    const char* mode;
  } cases[] = {
      {23, 17, 3, 0, "RGB"},
      {19, 6, 4, 0, "RGBA"},
      {9, 5, 1, 0, "L"},
      {8, 3, 2, 0, "LA"},
      {23, 17, 3, 5, "RGB"},
      {19, 6, 4, 4, "RGBA"},
      // Wider than libpng takes unless told.
      {1'000'001, 1, 1, 0, "L"},
  };
  std::vector<std::string> paths;
  for (const auto& c : cases) {
    // Files are numbered by their place in `cases`, so reads[i] belongs to cases[i].
    paths.push_back(dir.file(std::to_string(paths.size()) + ".png"));
    const imagecore::ImagePtr image =
        padded_image(c.w, c.h, c.d, c.pad, pattern(std::size_t(c.w) * c.h * c.d));
    ASSERT_EQ(imageio::save_png(image.get(), paths.back()), SaveStatus::saved) << paths.back();
  }
  const std::vector<PillowRead> reads = read_with_pillow(paths);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto& c = cases[i];
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + "x" +
                             std::to_string(c.d) + " pad " + std::to_string(c.pad);
    EXPECT_EQ(reads[i].header,
              std::string("PNG ") + c.mode + " " + std::to_string(c.w) + " " + std::to_string(c.h))
        << what;
    EXPECT_TRUE(reads[i].pixels == pattern(std::size_t(c.w) * c.h * c.d)) << what;
  }
}

TEST(SaveImage, JpegReadsBackWithinTwoLevelsAndDropsAlpha) {
  TempFolder dir;
  // Two flat 16 x 16 blocks, each a whole 4:2:0 unit, so that nothing but
  // colour conversion and rounding moves a sample, except in the two columns
  // either side of their edge: a chroma sample covers two columns, and the
  // decoder's upsampling blends it with its neighbour's.
  const int colours[2][3] = {{200, 40, 90}, {30, 160, 250}};
  struct {
    int d, pad;
    const char* mode;
  } cases[] = {{3, 0, "RGB"}, {4, 3, "RGB"}, {1, 0, "L"}, {2, 0, "L"}};
  std::vector<std::string> paths;
  std::vector<Bytes> wanted;
  for (const auto& c : cases) {
    // Depths 1 and 2 save grey and depths 3 and 4 save colour. The last channel of depths 2 and 4
    // is alpha, which must not reach the file.
    const int out_d = c.d <= 2 ? 1 : 3;
    Bytes pixels, want;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x)
        for (int ch = 0; ch < c.d; ++ch) {
          // Alpha samples are 77 and never enter `want`. x / 16 picks the colour of the left or
          // right block.
          const int value = ch < out_d ? colours[x / 16][ch] : 77;
          pixels.push_back(std::uint8_t(value));
          if (ch < out_d) want.push_back(std::uint8_t(value));
        }
    const imagecore::ImagePtr image = padded_image(32, 16, c.d, c.pad, pixels);
    paths.push_back(dir.file(std::to_string(paths.size()) + ".jpg"));
    wanted.push_back(want);
    ASSERT_EQ(imageio::save_jpeg(image.get(), paths.back(), 95), SaveStatus::saved) << c.d;
  }
  const std::vector<PillowRead> reads = read_with_pillow(paths);
  for (std::size_t n = 0; n < paths.size(); ++n) {
    const auto& c = cases[n];
    const int out_d = c.d <= 2 ? 1 : 3;
    EXPECT_EQ(reads[n].header, std::string("JPEG ") + c.mode + " 32 16") << c.d;
    ASSERT_EQ(reads[n].pixels.size(), wanted[n].size()) << c.d;
    for (std::size_t i = 0; i < wanted[n].size(); ++i) {
      // Converts a sample index to its column. With out_d 3, sample 100 is pixel 33, which is
      // column 1.
      const std::size_t x = i / out_d % 32;
      // Columns 14 to 17 straddle the block edge at 16, so they are skipped.
      if (x >= 14 && x < 18) continue;
      ASSERT_LE(std::abs(reads[n].pixels[i] - wanted[n][i]), 2) << c.d << " " << i;
    }
  }
}

// The same libjpeg with the same settings as Pillow's JPEG writer (4:2:0,
// Huffman tables as the standard gives them): the files are Pillow's to the
// byte, alpha dropped.
TEST(SaveImage, JpegIsPillowsToTheByte) {
  TempFolder dir;
  constexpr int w = 37, h = 23;
  struct {
    int d, quality;
    const char* mode;
  } cases[] = {{3, 90, "RGB"},  {3, 50, "RGB"}, {3, 1, "RGB"},
               {3, 100, "RGB"}, {4, 75, "RGB"}, {1, 90, "L"}};
  std::string program;
  for (const auto& c : cases) {
    // Depth 4 saves three channels, so only the colour samples are given to Pillow. Identical
    // files then show that the alpha byte had no effect.
    const int out_d = c.d == 1 ? 1 : 3;
    const Bytes colour = pattern(std::size_t(w) * h * out_d);
    Bytes pixels;
    for (std::size_t i = 0; i < colour.size(); i += out_d) {
      pixels.insert(pixels.end(), colour.begin() + i, colour.begin() + i + out_d);
      // The alpha value is i cut to 8 bits; any value serves, since alpha is dropped.
      if (c.d == 4) pixels.push_back(std::uint8_t(i));
    }
    // There is one name per case, such as "3_90", with ".jpg" for our file and "_pillow.jpg" for
    // Pillow's.
    const std::string name = dir.file(std::to_string(c.d) + "_" + std::to_string(c.quality));
    const imagecore::ImagePtr image = testing_support::make_image(w, h, c.d, pixels);
    ASSERT_EQ(imageio::save_jpeg(image.get(), name + ".jpg", c.quality), SaveStatus::saved);
    program += std::string("Image.frombytes(\"") + c.mode + "\", (37, 23), " +
               python_pattern(w * h * out_d) + ").save(\"" + name +
               "_pillow.jpg\", quality=" + std::to_string(c.quality) + ")\n";
  }
  run_pillow(program);
  for (const auto& c : cases) {
    const std::string name = dir.file(std::to_string(c.d) + "_" + std::to_string(c.quality));
    const Bytes ours = contents(name + ".jpg");
    EXPECT_FALSE(ours.empty()) << name;
    EXPECT_TRUE(ours == contents(name + "_pillow.jpg")) << name;
  }
}

// Each refusal is checked against an empty folder, so a refused save must not create even a
// partial file.
TEST(SaveImage, RefusesBadImagesAndQualitiesWithoutWritingAnything) {
  TempFolder dir;
  const imagecore::ImagePtr good = testing_support::make_uniform(4, 4, 3, {1, 2, 3});
  const imagecore::ImagePtr empty = testing_support::make_image(0, 0, 3, {});
  const imagecore::ImagePtr deep = testing_support::make_uniform(2, 2, 5, {1, 2, 3, 4, 5});
  // Line sizes of -12 and 11 against a 4 x 3 = 12 byte row give rows that run backwards and rows
  // that overlap their neighbours.
  const imagecore::ImagePtr backwards(new Fl_RGB_Image(new unsigned char[64], 4, 4, 3, -12));
  const imagecore::ImagePtr overlapping(new Fl_RGB_Image(new unsigned char[64], 4, 4, 3, 11));
  const imagecore::ImagePtr too_wide_for_jpeg =
      testing_support::make_uniform(65501, 1, 3, {0, 0, 0});
  struct {
    const char* what;
    const Fl_RGB_Image* image;
    bool png;
    int quality;
    SaveStatus want;
  } cases[] = {
      {"null png", nullptr, true, 90, SaveStatus::bad_image},
      {"null jpeg", nullptr, false, 90, SaveStatus::bad_image},
      {"empty", empty.get(), true, 90, SaveStatus::bad_image},
      {"depth 5", deep.get(), true, 90, SaveStatus::bad_image},
      {"negative line size", backwards.get(), true, 90, SaveStatus::bad_image},
      {"line size short of a row", overlapping.get(), false, 90, SaveStatus::bad_image},
      {"65501 wide", too_wide_for_jpeg.get(), false, 90, SaveStatus::bad_image},
      {"quality 0", good.get(), false, 0, SaveStatus::bad_quality},
      {"quality 101", good.get(), false, 101, SaveStatus::bad_quality},
      {"quality -5", good.get(), false, -5, SaveStatus::bad_quality},
  };
  for (const auto& c : cases) {
    // Every case uses the same target, so one leftover file would also fail all later cases.
    const std::string path = dir.file("out");
    const SaveStatus got =
        c.png ? imageio::save_png(c.image, path) : imageio::save_jpeg(c.image, path, c.quality);
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_TRUE(names_in(dir.path()).empty()) << c.what;
  }
  // The same 65501-wide image saves as PNG, so its JPEG refusal comes from the width alone.
  EXPECT_EQ(imageio::save_png(too_wide_for_jpeg.get(), dir.file("wide.png")), SaveStatus::saved);
}

TEST(SaveImage, AFailedSaveLeavesNoFileAndWhatWasThereUntouched) {
  TempFolder dir;
  const imagecore::ImagePtr image = testing_support::make_uniform(4, 4, 3, {1, 2, 3});
  write_file(dir.file("plain"), Bytes(10, 'x'));
  ASSERT_EQ(mkdir(dir.file("full").c_str(), 0700), 0);
  write_file(dir.file("full/keep"), Bytes(3, 'k'));
  // The NUL-suffixed name must not be shortened to out.png, and the empty name names no file.
  const std::string targets[] = {
      dir.file("missing/out.png"),  // no such folder
      dir.file("plain/out.png"),    // a file where a folder should be
      dir.file("full"),             // a folder that a file cannot replace
      dir.file("out.png").append(1, '\0'),
      "",
  };
  // Both savers must refuse every target and leave the folder holding only "full" and "plain",
  // with "keep" still alone inside "full", so no temporary file may stay behind.
  for (const std::string& target : targets) {
    EXPECT_EQ(imageio::save_png(image.get(), target), SaveStatus::cannot_write) << target;
    EXPECT_EQ(imageio::save_jpeg(image.get(), target), SaveStatus::cannot_write) << target;
    std::vector<std::string> names = names_in(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"full", "plain"})) << target;
    EXPECT_EQ(names_in(dir.file("full")), std::vector<std::string>{"keep"}) << target;
  }
  // The file standing where a folder should be keeps its 10 bytes.
  EXPECT_EQ(contents(dir.file("plain")), Bytes(10, 'x'));
}

TEST(SaveImage, SavingOverAFileReplacesItWhole) {
  TempFolder dir;
  const std::string path = dir.file("picture");
  // An old file longer than the new one: nothing of its tail may survive.
  write_file(path, Bytes(100000, 'o'));
  const imagecore::ImagePtr small = testing_support::make_uniform(3, 2, 4, {10, 20, 30, 40});
  ASSERT_EQ(imageio::save_png(small.get(), path), SaveStatus::saved);
  const PillowRead read = read_with_pillow({path})[0];
  // Pillow must read a PNG of the small image, and after the JPEG save the file must be under the
  // old 100000 bytes.
  EXPECT_EQ(read.header, "PNG RGBA 3 2");
  EXPECT_EQ(read.pixels, testing_support::bytes_of(small.get()));
  ASSERT_EQ(imageio::save_jpeg(small.get(), path), SaveStatus::saved);
  EXPECT_EQ(read_with_pillow({path})[0].header, "JPEG RGB 3 2");
  EXPECT_LT(contents(path).size(), 100000u);
  std::vector<std::string> names = names_in(dir.path());
  std::sort(names.begin(), names.end());
  // picture.raw and picture.txt come from read_with_pillow, so any other name would be something
  // the saves left behind.
  EXPECT_EQ(names, (std::vector<std::string>{"picture", "picture.raw", "picture.txt"}));
}

// Sorting brings equal texts next to each other, so adjacent_find finds no pair only when all ten
// texts differ.
TEST(ImageFiles, EveryStatusHasItsOwnText) {
  const OpenStatus opens[] = {OpenStatus::opened,       OpenStatus::cannot_read,
                              OpenStatus::unknown_kind, OpenStatus::too_large,
                              OpenStatus::broken_data,  OpenStatus::out_of_memory};
  const SaveStatus saves[] = {SaveStatus::saved, SaveStatus::cannot_write, SaveStatus::bad_image,
                              SaveStatus::bad_quality};
  std::vector<std::string> texts;
  for (OpenStatus s : opens) texts.push_back(imageio::describe(s));
  for (SaveStatus s : saves) texts.push_back(imageio::describe(s));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
  EXPECT_EQ(std::string(imageio::describe(OpenStatus::unknown_kind)), "not a picture kind known");
}

}  // namespace
