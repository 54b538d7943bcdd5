// The viewer's PNG snapshot: real files written to disk and read back with
// libpng.

#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/encoders.h"
#include "tests/support/test_images.h"
#include "viewer/image_viewer.h"

namespace {

using imagecore::ImagePtr;
using testing_support::TempFolder;

// What read_png_file fills in: the header fields as libpng reports them, and every decoded row
// laid end to end. colour_type and interlace start at -1, so a file that was never read matches no
// PNG constant.
struct PngFile {
  png_uint_32 w = 0, h = 0;
  int bit_depth = 0, colour_type = -1, interlace = -1;
  std::vector<std::uint8_t> rows;  // rowbytes per row, top to bottom
  std::size_t rowbytes = 0;
};

// libpng reports errors by longjmp, so the reading side keeps to plain
// pointers; `pixels` is changed after setjmp and therefore volatile.
bool read_png_file(const char* path, PngFile& out) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  unsigned char* volatile pixels = nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::fclose(file);
    return false;
  }
  // setjmp returns nonzero when a later libpng call in this function longjmps on an error.
  // Everything made so far is then released, including pixels once it has been allocated.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(pixels);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out.w, &out.h, &out.bit_depth, &out.colour_type, &out.interlace, nullptr,
               nullptr);
  out.rowbytes = png_get_rowbytes(png, info);
  pixels = static_cast<unsigned char*>(std::malloc(out.rowbytes * out.h));
  // Rows are read one at a time into consecutive rowbytes-wide slices, so row y starts at byte y *
  // rowbytes of the buffer.
  for (png_uint_32 y = 0; y < out.h; ++y) png_read_row(png, pixels + y * out.rowbytes, nullptr);
  png_read_end(png, nullptr);
  out.rows.assign(pixels, pixels + out.rowbytes * out.h);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(pixels);
  std::fclose(file);
  return true;
}

// The folder's names, sorted so that a comparison does not depend on directory order. The tests
// use it to check that a save leaves no temporary file beside its target.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Grey is byte 0 of each display pixel, whatever the depth.
void expect_grey_of_display(const PngFile& png, const Fl_RGB_Image* display) {
  ASSERT_EQ(png.w, unsigned(display->w()));
  ASSERT_EQ(png.h, unsigned(display->h()));
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
  // At 8-bit grey, one byte is one pixel, so rows has no padding. Index i of rows is then display
  // pixel i, which the loop below relies on.
  ASSERT_EQ(png.rowbytes, png.w);
  const int d = display->d();
  const unsigned char* p = imagecore::pixels(display);
  std::size_t mismatches = 0;
  // Counting the mismatches keeps a wrong picture to a single failure message instead of one per
  // pixel.
  for (std::size_t i = 0; i < png.rows.size(); ++i) mismatches += png.rows[i] != p[i * d];
  EXPECT_EQ(mismatches, 0u);
}

// A picture whose left half is (200, 10, 10) and right half (10, 200, 200),
// alpha 77 at depth 4.
imagecore::ImagePtr two_halves(int w, int h, int d) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // With w = 1000, columns 0 to 499 take the left colour and columns 500 to 999 the right.
      const bool left = x < w / 2;
      bytes.insert(bytes.end(), {std::uint8_t(left ? 200 : 10), std::uint8_t(left ? 10 : 200),
                                 std::uint8_t(left ? 10 : 200)});
      if (d == 4) bytes.push_back(77);
    }
  return testing_support::make_image(w, h, d, bytes);
}

// The picture's size and depth, the widget's size, and the display size that fit_to_height is
// expected to produce.
struct SaveCase {
  const char* name;
  int image_w, image_h, depth;
  int viewer_w, viewer_h;
  int display_w, display_h;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const SaveCase& c) { return os << c.name; }

class SavePng : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SavePng, GreyIsTheFirstByteOfEveryDisplayPixel) {
  const SaveCase& c = GetParam();
  Fl_ImageViewer viewer(0, 0, c.viewer_w, c.viewer_h);
  ImagePtr img(two_halves(c.image_w, c.image_h, c.depth));
  viewer.image(img.get(), fit_to_height);
  ASSERT_EQ(viewer.display_w(), c.display_w);
  ASSERT_EQ(viewer.display_h(), c.display_h);
  TempFolder folder;
  const std::string path = folder.file("shot.png");
  ASSERT_EQ(viewer.save_png(path.c_str()), 1);
  PngFile png;
  ASSERT_TRUE(read_png_file(path.c_str(), png));
  expect_grey_of_display(png, viewer.display_copy());
  // Well inside each half the display keeps the picture's colours.
  EXPECT_EQ(png.rows[std::size_t(c.display_h / 2) * png.w + c.display_w / 5], 200);
  EXPECT_EQ(png.rows[std::size_t(c.display_h / 2) * png.w + c.display_w * 4 / 5], 10);
  // Only the target remains, so the temporary file was renamed onto it and not left behind.
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"shot.png"});
}

// Fitting 1000 x 750 into a height of 440 uses r = 440/750. 1000 * r truncates to 586, and in
// single precision 750 * r lands just under 440 and truncates to 439, which is what these cases
// assert.
INSTANTIATE_TEST_SUITE_P(
    Displays, SavePng,
    ::testing::Values(SaveCase{"Rgb586x439", 1000, 750, 3, 640, 440, 586, 439},
                      SaveCase{"Rgba586x439", 1000, 750, 4, 640, 440, 586, 439}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// A 45-high widget fits a 45-high picture at scale 1, so the display copy is the 123 x 45 noise
// itself. Because neighbouring noise bytes differ, sampling at any stride but four shows up as
// mismatches.
TEST(SavePngFile, NoisyRgbaIsSampledEveryFourBytes) {
  Fl_ImageViewer viewer(0, 0, 123, 45);
  ImagePtr img(testing_support::make_noise(123, 45, 4, 9));
  viewer.image(img.get(), fit_to_height);
  TempFolder folder;
  const std::string path = folder.file("noise.png");
  ASSERT_EQ(viewer.save_png(path.c_str()), 1);
  PngFile png;
  ASSERT_TRUE(read_png_file(path.c_str(), png));
  expect_grey_of_display(png, viewer.display_copy());
}

// The first save is 64 x 44 fitted to a width of 640, which gives 640 x 440 of grey 30. The second
// is 20 x 40 at height ratio 11, which gives 220 x 440 of grey 220. The file must hold only the
// second.
TEST(SavePngFile, SavingTwiceReplacesTheFile) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  TempFolder folder;
  const std::string path = folder.file("shot.png");
  ImagePtr first(testing_support::make_uniform(64, 44, 3, {30, 0, 0}));
  viewer.image(first.get(), fit_to_width);
  ASSERT_EQ(viewer.save_png(path.c_str()), 1);
  ImagePtr second(testing_support::make_uniform(20, 40, 3, {220, 1, 2}));
  viewer.image(second.get(), fit_to_height);
  ASSERT_EQ(viewer.save_png(path.c_str()), 1);
  PngFile png;
  ASSERT_TRUE(read_png_file(path.c_str(), png));
  EXPECT_EQ(png.w, 220u);
  EXPECT_EQ(png.h, 440u);
  EXPECT_EQ(png.rows, std::vector<std::uint8_t>(220 * 440, 220));
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"shot.png"});
}

// What a replaced file keeps: a name as long as the file system allows, the
// permissions it had, and a symbolic link leading to it stays a link.
TEST(SavePngFile, ReplacingKeepsLongNamesPermissionsAndLinks) {
  Fl_ImageViewer viewer(0, 0, 640, 440);
  ImagePtr img(testing_support::make_uniform(64, 44, 3, {90, 0, 0}));
  viewer.image(img.get(), fit_to_height);
  TempFolder folder;
  PngFile png;

  // 251 characters plus ".png" make a 255-character name. Such a save succeeds only if the
  // temporary name beside it is shorter than the target's.
  const std::string long_name = folder.file(std::string(251, 'n') + ".png");
  ASSERT_EQ(viewer.save_png(long_name.c_str()), 1);
  ASSERT_TRUE(read_png_file(long_name.c_str(), png));
  EXPECT_EQ(png.rows.front(), 90);

  const std::string kept = folder.file("kept.png");
  // The existing content is not a PNG; only its permission bits have to survive being replaced.
  testing_support::write_file(kept, {1, 2, 3});
  ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
  ASSERT_EQ(viewer.save_png(kept.c_str()), 1);
  struct stat info;
  ASSERT_EQ(stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  const std::string link = folder.file("link.png");
  ASSERT_EQ(symlink(kept.c_str(), link.c_str()), 0);
  ImagePtr second(testing_support::make_uniform(64, 44, 3, {170, 0, 0}));
  viewer.image(second.get(), fit_to_height);
  ASSERT_EQ(viewer.save_png(link.c_str()), 1);
  // lstat looks at the link itself, so this passes only if the save replaced the file it leads to,
  // not the link.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_TRUE(read_png_file(kept.c_str(), png));
  EXPECT_EQ(png.rows.front(), 170);
  // The names are sorted byte-wise, so "kept.png" and "link.png" come before the run of 'n'.
  EXPECT_EQ(entries(folder.path()),
            (std::vector<std::string>{"kept.png", "link.png", std::string(251, 'n') + ".png"}));
}

// There are three refusals: no display copy yet, a folder that does not exist, and a null path.
// The folder stays empty after each, so no temporary file is left.
TEST(SavePngFile, NothingToSaveOrNowhereToSaveItWritesNothing) {
  TempFolder folder;
  Fl_ImageViewer viewer(0, 0, 640, 440);
  EXPECT_EQ(viewer.save_png(folder.file("empty.png").c_str()), 0);
  EXPECT_TRUE(entries(folder.path()).empty());

  ImagePtr img(testing_support::make_uniform(64, 44, 3, {30, 0, 0}));
  viewer.image(img.get(), fit_to_height);
  EXPECT_EQ(viewer.save_png(folder.file("missing/shot.png").c_str()), 0);
  EXPECT_TRUE(entries(folder.path()).empty());
  EXPECT_EQ(viewer.save_png(nullptr), 0);
}

// Runs save_png in a child process whose files may not grow past `limit`
// bytes; past it a write fails with EFBIG rather than raising SIGXFSZ.
// Returns the child's result, or -1 when it did not finish normally.
int save_png_limited(Fl_ImageViewer& viewer, const std::string& path, rlim_t limit) {
  // Forking confines the file-size limit and the ignored signal to the child, which saves from its
  // own copy of the viewer.
  const pid_t child = fork();
  if (child == -1) return -1;
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fsize{limit, limit};
    // Exit code 2 keeps a failed setrlimit apart from save_png's 0 and 1.
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(2);
    // _exit skips exit handlers and the flushing of stdio buffers copied from the parent, so the
    // child cannot repeat the parent's pending output.
    _exit(viewer.save_png(path.c_str()));
  }
  int status = 0;
  // A child killed by a signal gives -1, which matches neither result the test expects.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct FailCase {
  const char* name;
  int side;       // of a noise picture, which barely compresses
  rlim_t margin;  // bytes by which the limit falls short of its whole file
};

std::ostream& operator<<(std::ostream& os, const FailCase& c) { return os << c.name; }

class FailedSave : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailedSave, KeepsTheEarlierFile) {
  TempFolder folder;
  const std::string path = folder.file("shot.png");
  // Widget and noise are both side x side, so the fit is at scale 1. The file is then about side *
  // side bytes: roughly 1 MB for side 1000.
  Fl_ImageViewer viewer(0, 0, GetParam().side, GetParam().side);
  ImagePtr noise(testing_support::make_noise(GetParam().side, GetParam().side, 3, 5));
  viewer.image(noise.get(), fit_to_height);
  ASSERT_EQ(viewer.save_png(path.c_str()), 1);
  const std::vector<char> complete = file_bytes(path);
  // The limit below is complete.size() minus margin in unsigned arithmetic, so the file must be
  // larger than the margin for the limit to make sense.
  ASSERT_GT(complete.size(), GetParam().margin);

  ImagePtr earlier_picture(testing_support::make_uniform(10, 10, 3, {30, 0, 0}));
  // A second viewer writes a small, different file first; the limited save must leave it byte for
  // byte.
  Fl_ImageViewer other(0, 0, 10, 10);
  other.image(earlier_picture.get(), fit_to_height);
  ASSERT_EQ(other.save_png(path.c_str()), 1);
  const std::vector<char> earlier = file_bytes(path);

  // The limit falls margin bytes short of a whole file, so the child's save cannot complete and
  // must report 0.
  EXPECT_EQ(save_png_limited(viewer, path, complete.size() - GetParam().margin), 0);
  EXPECT_EQ(file_bytes(path), earlier);
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"shot.png"});
}

INSTANTIATE_TEST_SUITE_P(Limits, FailedSave,
                         ::testing::Values(
                             // Most of a 1 MB file is still to come when a write fails: libpng
                             // itself reports the error.
                             FailCase{"WhileLibpngWrites", 1000, 900 * 1024},
                             // A file smaller than the stream's buffer is written out only by the
                             // last flush, and that flush fails one byte short.
                             FailCase{"AtTheLastFlush", 20, 1}),
                         [](const ::testing::TestParamInfo<FailCase>& info) {
                           // Each instance is named after its case.
                           return std::string(info.param.name);
                         });

}  // namespace
