// The strip's backdrop in a real double-buffered window. For a picture that
// is uniform under the strip every backdrop row is uniform too, and its
// value follows from the rules by hand: the darkened value (half, rounded),
// white rows 0, 2 and 49, a bilinear shrink of the 50 rows to 6 and a
// B-spline enlargement back (each pass rounding half up), then the faint
// line over row 49. The rows below were worked out that way.

// GoogleTest comes before the toolkit headers that pull in Xlib's macros.
#include <gtest/gtest.h>
// clang-format off
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
// clang-format on

#include <vector>

#include "app/wmain.h"
#include "tests/app/controller.h"
#include "tests/support/gui.h"
#include "tests/support/test_images.h"

namespace {

using Rows = std::vector<int>;

// Darkened value 0 (a black picture).
const Rows black_rows = {45, 44, 42, 40, 37, 34, 31, 27, 23, 19, 15, 11, 8,  5,  4,  2, 1,
                         1,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
                         1,  1,  2,  3,  5,  6,  8,  10, 11, 13, 14, 16, 17, 18, 18, 47};
// Darkened values 100, 50 and 25 (a picture of 200, 100, 50).
const Rows rows_100 = {127, 127, 126, 124, 123, 121, 119, 116, 114, 111, 109, 107, 105,
                       103, 102, 101, 101, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                       100, 100, 100, 100, 100, 100, 100, 100, 101, 101, 101, 102, 103,
                       104, 105, 106, 107, 108, 109, 109, 110, 111, 111, 128};
const Rows rows_50 = {86, 85, 83, 82, 80, 77, 74, 71, 68, 65, 62, 59, 56, 54, 53, 52, 51,
                      50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50,
                      51, 51, 52, 53, 54, 55, 56, 58, 59, 60, 61, 62, 63, 64, 65, 88};
const Rows rows_25 = {66, 64, 63, 61, 59, 56, 52, 49, 45, 42, 38, 35, 32, 30, 28, 27, 26,
                      25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25,
                      26, 26, 27, 28, 29, 31, 32, 34, 35, 37, 38, 39, 40, 41, 42, 67};

// Counts the backdrops the controller builds.
class CountingMain : public WMain {
 public:
  CountingMain() : WMain(0, nullptr) {}
  void on_drawn() override {
    WMain::on_drawn();
    ++built;
  }
  int built = 0;
};

class FrostedStrip : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::show_and_wait(m.window); }
  void TearDown() override { close_controller(m); }

  const Fl_RGB_Image* rebuild() {
    const int before = m.built;
    m.window->redraw();
    EXPECT_TRUE(testing_support::wait_until([&] { return m.built > before; }));
    return m.strip_image;
  }

  // Checks every row of the backdrop at a few columns against the rows
  // worked out for each channel.
  static void expect_rows(const Fl_RGB_Image* img, const Rows& r, const Rows& g, const Rows& b) {
    ASSERT_NE(img, nullptr);
    for (int y = 0; y < 50; ++y)
      for (int x : {0, 1, 319, img->w() - 1}) {
        EXPECT_EQ(testing_support::at(img, x, y, 0), r[y]) << x << "," << y;
        EXPECT_EQ(testing_support::at(img, x, y, 1), g[y]) << x << "," << y;
        EXPECT_EQ(testing_support::at(img, x, y, 2), b[y]) << x << "," << y;
      }
  }

  CountingMain m;
};

TEST_F(FrostedStrip, OverTheBlackViewerRightAfterStart) {
  const Fl_RGB_Image* img = rebuild();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w(), 640);
  EXPECT_EQ(img->h(), 50);
  EXPECT_EQ(img->d(), 3);
  EXPECT_EQ(m.strip_box->image(), img);
  EXPECT_TRUE(m.strip_box->visible());
  expect_rows(img, black_rows, black_rows, black_rows);
}

TEST_F(FrostedStrip, OverABrightPictureAndTheSameOnEveryRedraw) {
  imagecore::ImagePtr picture(testing_support::make_uniform(640, 440, 3, {200, 100, 50}));
  m.viewer->image(picture.get(), fit_to_height);
  const auto first = testing_support::bytes_of(rebuild());
  expect_rows(m.strip_image, rows_100, rows_50, rows_25);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(testing_support::bytes_of(rebuild()), first);
}

TEST_F(FrostedStrip, FollowsTheWindowsWidth) {
  m.window->resize(m.window->x(), m.window->y(), 800, 600);
  const Fl_RGB_Image* img = rebuild();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w(), 800);
  EXPECT_EQ(img->h(), 50);
  expect_rows(img, black_rows, black_rows, black_rows);
}

TEST_F(FrostedStrip, IsWhatTheWindowShows) {
  rebuild();
  Fl::flush();
  m.window->make_current();
  const auto shown = testing_support::read_back(0, 0, 640, 60);
  for (int y = 0; y < 50; ++y) EXPECT_EQ(shown.at(320, y), 0x010101u * black_rows[y]) << y;
  EXPECT_EQ(shown.at(320, 55), 0u);
}

}  // namespace
