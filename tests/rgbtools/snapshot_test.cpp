// Window snapshots on the test display: windows of flat coloured boxes whose
// every pixel is known, read back while drawn and drawn off screen.

// GoogleTest comes before the toolkit headers that pull in Xlib's macros.
#include <gtest/gtest.h>
// clang-format off
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
// clang-format on

#include <cstdint>
#include <memory>
#include <vector>

#include "rgbtools/rgbtools.h"
#include "tests/support/gui.h"
#include "tests/support/reference_resample.h"
#include "tests/support/test_images.h"

namespace {

using imagecore::ImagePtr;
using testing_support::bytes_of;

constexpr std::uint32_t red = 0xFF0000, green = 0x00C800, grey = 0x646464, blue = 0x0000FF;

Fl_Color colour(std::uint32_t rgb) {
  return fl_rgb_color(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

// A window of w x h: a blue background, a red box over its left half, a
// green box over the top of its right half and a grey one below it.
class PaintedWindow : public Fl_Double_Window {
 public:
  PaintedWindow(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {
    box(FL_FLAT_BOX);
    color(colour(blue));
    add_box(0, 0, w / 2, h, red);
    add_box(w / 2, 0, w - w / 2, h / 3, green);
    add_box(w / 2, h / 3 + 10, w - w / 2, h - h / 3 - 10, grey);
    end();
  }
  // The colour of pixel (px, py), from the layout above.
  std::uint32_t expected(int px, int py) const {
    if (px < w() / 2) return red;
    if (py < h() / 3) return green;
    return py < h() / 3 + 10 ? blue : grey;
  }
  void show() override {
    ++shows;
    Fl_Double_Window::show();
  }
  void hide() override {
    ++hides;
    Fl_Double_Window::hide();
  }
  int shows = 0, hides = 0;

 private:
  void add_box(int bx, int by, int bw, int bh, std::uint32_t rgb) {
    auto* b = new Fl_Box(FL_FLAT_BOX, bx, by, bw, bh, nullptr);
    b->color(colour(rgb));
  }
};

std::uint32_t pixel(const Fl_RGB_Image* img, int x, int y) {
  using testing_support::at;
  return std::uint32_t(at(img, x, y, 0)) << 16 | std::uint32_t(at(img, x, y, 1)) << 8 |
         std::uint32_t(at(img, x, y, 2));
}

// Pixels of a snapshot that differ from the window's layout.
int mismatches(const Fl_RGB_Image* img, const PaintedWindow& window) {
  int wrong = 0;
  for (int y = 0; y < img->h(); ++y)
    for (int x = 0; x < img->w(); ++x) wrong += pixel(img, x, y) != window.expected(x, y);
  return wrong;
}

int warnings_seen = 0;

void count_warning(const char*, ...) { ++warnings_seen; }

// Counts the toolkit's warnings (an unbalanced clip stack is one) while it
// lives.
class WarningCount {
 public:
  WarningCount() : saved_(Fl::warning) {
    warnings_seen = 0;
    Fl::warning = count_warning;
  }
  ~WarningCount() { Fl::warning = saved_; }
  WarningCount(const WarningCount&) = delete;
  WarningCount& operator=(const WarningCount&) = delete;
  int value() const { return warnings_seen; }

 private:
  void (*saved_)(const char*, ...);
};

bool display_is_current() {
  return Fl_Surface_Device::surface() == Fl_Display_Device::display_device();
}

TEST(SnapshotWindow, ShownWindowAsDrawn) {
  PaintedWindow window(0, 0, 640, 440);
  testing_support::show_and_wait(&window);
  ImagePtr img(rgbtools::snapshot_window(&window));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->w(), 640);
  EXPECT_EQ(img->h(), 440);
  EXPECT_EQ(img->d(), 3);
  EXPECT_EQ(img->ld(), 0);
  EXPECT_EQ(img->alloc_array, 1);
  EXPECT_EQ(mismatches(img.get(), window), 0);
  EXPECT_TRUE(display_is_current());
  EXPECT_EQ(window.shows, 1);
  EXPECT_EQ(window.hides, 0);
  EXPECT_TRUE(window.visible());
}

TEST(SnapshotWindow, HiddenWindowIsShownDrawnAndHiddenAgain) {
  for (const bool shown_before : {false, true}) {
    PaintedWindow window(0, 0, 333, 221);
    if (shown_before) {
      testing_support::show_and_wait(&window);
      window.hide();
    }
    const int shows = window.shows, hides = window.hides;
    ImagePtr img(rgbtools::snapshot_window(&window));
    ASSERT_NE(img, nullptr) << shown_before;
    EXPECT_EQ(img->w(), 333) << shown_before;
    EXPECT_EQ(img->h(), 221) << shown_before;
    EXPECT_EQ(mismatches(img.get(), window), 0) << shown_before;
    EXPECT_EQ(window.shows, shows + 1) << shown_before;
    EXPECT_EQ(window.hides, hides + 1) << shown_before;
    EXPECT_FALSE(window.shown()) << shown_before;
    EXPECT_TRUE(display_is_current()) << shown_before;
  }
}

TEST(SnapshotWindow, NullAndEmptyWindowsGiveNothing) {
  EXPECT_EQ(rgbtools::snapshot_window(nullptr), nullptr);
  EXPECT_EQ(rgbtools::snapshot_window_blurred(nullptr, 8), nullptr);
  for (const auto& [w, h] : {std::pair{0, 440}, std::pair{640, 0}}) {
    PaintedWindow window(0, 0, w, h);
    EXPECT_EQ(rgbtools::snapshot_window(&window), nullptr) << w << "x" << h;
    EXPECT_EQ(rgbtools::snapshot_window_blurred(&window, 1), nullptr) << w << "x" << h;
    EXPECT_EQ(window.shows, 0);
  }
}

TEST(SnapshotWindowBlurred, FactorsZeroAndOneGiveThePlainSnapshot) {
  PaintedWindow window(0, 0, 640, 440);
  testing_support::show_and_wait(&window);
  ImagePtr plain(rgbtools::snapshot_window(&window));
  ASSERT_NE(plain, nullptr);
  for (unsigned factor : {0u, 1u}) {
    ImagePtr blurred(rgbtools::snapshot_window_blurred(&window, factor));
    ASSERT_NE(blurred, nullptr) << factor;
    EXPECT_EQ(bytes_of(blurred.get()), bytes_of(plain.get())) << factor;
  }
}

TEST(SnapshotWindowBlurred, FactorEightGoesThrough80x55) {
  PaintedWindow window(0, 0, 640, 440);
  testing_support::show_and_wait(&window);
  ImagePtr plain(rgbtools::snapshot_window(&window));
  ASSERT_NE(plain, nullptr);
  const BilinearFilter shrink;
  const BSplineFilter grow;
  const auto small =
      testing_support::reference_scale(shrink, bytes_of(plain.get()), 640, 440, 3, 80, 55);
  const auto expected = testing_support::reference_scale(grow, small, 80, 55, 3, 640, 440);
  ImagePtr blurred(rgbtools::snapshot_window_blurred(&window, 8));
  ASSERT_NE(blurred, nullptr);
  EXPECT_EQ(blurred->w(), 640);
  EXPECT_EQ(blurred->h(), 440);
  EXPECT_EQ(blurred->d(), 3);
  EXPECT_EQ(bytes_of(blurred.get()), expected);
  // Far from every edge the boxes keep their colours.
  EXPECT_EQ(pixel(blurred.get(), 100, 220), red);
  EXPECT_EQ(pixel(blurred.get(), 500, 350), grey);
  EXPECT_TRUE(display_is_current());
}

TEST(SnapshotWindowBlurred, RepeatedCallsLeaveTheDrawingStateAndTheWindowsAsTheyWere) {
  PaintedWindow shown(0, 0, 640, 440);
  testing_support::show_and_wait(&shown);
  PaintedWindow hidden(0, 0, 200, 120);
  const WarningCount warnings;
  for (int i = 0; i < 10; ++i) {
    for (PaintedWindow* window : {&shown, &hidden}) {
      ImagePtr blurred(rgbtools::snapshot_window_blurred(window, 8));
      ASSERT_NE(blurred, nullptr);
      EXPECT_EQ(blurred->w(), window->w());
      EXPECT_TRUE(display_is_current());
    }
  }
  EXPECT_EQ(shown.shows, 1);
  EXPECT_TRUE(shown.visible());
  EXPECT_EQ(hidden.shows, 10);
  EXPECT_EQ(hidden.hides, 10);
  EXPECT_FALSE(hidden.shown());
  EXPECT_EQ(warnings.value(), 0);
}

// Takes widget snapshots from inside the window's drawing, after every
// widget before it has been drawn.
class Probe : public Fl_Widget {
 public:
  Probe() : Fl_Widget(0, 0, 1, 1) {}
  void draw() override {
    for (std::size_t i = 0; i < targets.size(); ++i)
      taken[i].reset(rgbtools::snapshot_widget(targets[i]));
    ++draws;
  }
  std::vector<Fl_Widget*> targets;
  std::vector<ImagePtr> taken;
  int draws = 0;
};

TEST(SnapshotWidget, PixelsUnderTheWidgetWhileItsWindowIsDrawn) {
  // Off the screen's origin, so that the first window's own area and its
  // place on the screen differ.
  PaintedWindow window(150, 100, 640, 440);
  window.begin();
  auto* box = new Fl_Box(FL_FLAT_BOX, 40, 300, 200, 50, nullptr);
  box->color(colour(green));
  auto* empty = new Fl_Box(FL_FLAT_BOX, 300, 300, 0, 50, nullptr);
  auto* probe = new Probe;
  window.end();
  probe->targets = {box, empty, nullptr, &window};
  probe->taken.resize(probe->targets.size());
  testing_support::show_and_wait(&window);
  const int before = probe->draws;
  window.redraw();
  ASSERT_TRUE(testing_support::wait_until([&] { return probe->draws > before; }));

  const Fl_RGB_Image* under_box = probe->taken[0].get();
  ASSERT_NE(under_box, nullptr);
  EXPECT_EQ(under_box->w(), 200);
  EXPECT_EQ(under_box->h(), 50);
  EXPECT_EQ(under_box->d(), 3);
  EXPECT_EQ(bytes_of(under_box),
            bytes_of(testing_support::make_uniform(200, 50, 3, {0x00, 0xC8, 0x00}).get()));
  EXPECT_EQ(probe->taken[1], nullptr);

  // A null widget means the first window, read from its own origin.
  const Fl_RGB_Image* first_window = probe->taken[2].get();
  ASSERT_NE(first_window, nullptr);
  EXPECT_EQ(first_window->w(), 640);
  EXPECT_EQ(first_window->h(), 440);
  int wrong = 0;
  for (int y = 0; y < 440; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool in_box = x >= 40 && x < 240 && y >= 300 && y < 350;
      wrong += pixel(first_window, x, y) != (in_box ? green : window.expected(x, y));
    }
  EXPECT_EQ(wrong, 0);

  // The window passed in by name is read at the x and y it reports, its
  // place on the screen: that rectangle runs past the drawing, the read-back
  // delivers nothing and the snapshot stays black.
  const Fl_RGB_Image* named_window = probe->taken[3].get();
  ASSERT_NE(named_window, nullptr);
  EXPECT_EQ(named_window->w(), 640);
  EXPECT_EQ(bytes_of(named_window), std::vector<std::uint8_t>(640 * 440 * 3, 0));
}

TEST(SnapshotWidget, NoWindowNoSnapshot) {
  ASSERT_EQ(Fl::first_window(), nullptr);
  EXPECT_EQ(rgbtools::snapshot_widget(nullptr), nullptr);
}

}  // namespace
