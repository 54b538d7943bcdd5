/*
 * Checks the `WMain` controller inside the test process: its window and strip layout, the user
 * folders read from the environment, and that fake pointer and key events leave a loaded picture
 * alone. The `Controller` wrapper builds a `WMain` with no arguments and closes it on scope exit.
 * Pixels are read back from the drawn window. Events are delivered by setting the toolkit's global
 * event fields and then calling `handle` directly.
 */
#include "app/wmain.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/startup.h"
#include "tests/app/controller.h"
#include "tests/support/encoders.h"
#include "tests/support/guards.h"
#include "tests/support/gui.h"
#include "tests/support/test_images.h"

namespace {

using testing_support::EnvVar;

// A controller whose window goes away with the test.
struct Controller {
  Controller() : main(0, nullptr) {}
  // Closing in the destructor also tears the window down when an ASSERT returns early.
  ~Controller() { close_controller(main); }
  WMain main;
};

// At start the window shows no picture: the black viewer fills all of it
// below the strip.
TEST(WMain, StartsAsAnEmptyBlackViewerFillingTheWindow) {
  Controller c;
  WMain& m = c.main;
  testing_support::show_and_wait(m.window);
  EXPECT_STREQ(m.window->label(), "Quillmere");
  // Flushing draws the pending window, and make_current points read_back at this window's pixels.
  Fl::flush();
  m.window->make_current();
  const auto shown = testing_support::read_back(0, 0, 640, 440);
  ASSERT_FALSE(shown.empty());
  int lit = 0;
  // Starting at row 50 skips the strip; every viewer pixel below it must be 0.
  for (int y = 50; y < 440; ++y)
    for (int x = 0; x < 640; ++x) lit += shown.at(x, y) != 0;
  EXPECT_EQ(lit, 0);
  EXPECT_EQ(m.current_image, nullptr);
  EXPECT_EQ(m.viewer->image_copy(), nullptr);
}

TEST(WMain, ResizingKeepsTheStripFiftyHigh) {
  Controller c;
  WMain& m = c.main;
  testing_support::show_and_wait(m.window);
  m.window->resize(m.window->x(), m.window->y(), 800, 600);
  Fl::wait(0.01);
  auto bounds = [](Fl_Widget* w) { return std::vector<int>{w->x(), w->y(), w->w(), w->h()}; };
  // After resizing to 800 x 600, the viewer spans the whole window under the strip, and the lower
  // group takes the remaining 600 - 50 = 550 rows.
  EXPECT_EQ(bounds(m.viewer), (std::vector<int>{0, 0, 800, 600}));
  EXPECT_EQ(bounds(m.top_group), (std::vector<int>{0, 0, 800, 50}));
  EXPECT_EQ(bounds(m.strip_box), (std::vector<int>{0, 0, 800, 50}));
  EXPECT_EQ(bounds(m.lower_group), (std::vector<int>{0, 50, 800, 550}));
}

TEST(WMain, ReadsTheUserFoldersAndToleratesMissingOnes) {
  // The UTF-8 bytes come back as the matching UTF-16 text. An unset LOCALAPPDATA leaves its folder
  // empty.
  const EnvVar profile("USERPROFILE", "/home/\xC3\xA9lodie");
  const EnvVar local("LOCALAPPDATA", std::nullopt);
  Controller c;
  EXPECT_EQ(c.main.user_profile_dir, u"/home/\u00E9lodie");
  EXPECT_TRUE(c.main.local_appdata_dir.empty());
}

// Moving, clicking and typing over the viewer, as the toolkit delivers them,
// leave the picture shown as it is.
TEST(WMain, PointerAndKeysOverThePictureChangeNothing) {
  testing_support::TempFolder dir;
  testing_support::write_file(
      dir.file("grey.png"),
      testing_support::encode_png(4, 2, 3, std::vector<std::uint8_t>(24, 90)));
  Controller c;
  WMain& m = c.main;
  testing_support::show_and_wait(m.window);
  // The asserts below require the picture to be loaded by the time this call returns.
  m.on_drop_files(m.viewer, dir.file("grey.png").c_str());
  const Fl_RGB_Image* picture = m.current_image;
  const Fl_RGB_Image* copy = m.viewer->image_copy();
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(copy, nullptr);
  // Keeping the bytes catches in-place edits, which the pointer checks alone would miss.
  const auto copy_bytes = testing_support::bytes_of(copy);

  Fl::e_x = 320;
  Fl::e_y = 220;
  m.viewer->handle(FL_MOVE);
  Fl::e_keysym = FL_Button + 1;
  m.viewer->handle(FL_PUSH);
  m.viewer->handle(FL_RELEASE);
  Fl::e_keysym = 'a';
  Fl::e_state = FL_CTRL;
  m.viewer->handle(FL_KEYBOARD);
  // Clearing Ctrl keeps it from lingering in the toolkit's global state.
  Fl::e_state = 0;
  Fl::wait(0.01);

  EXPECT_EQ(m.current_image, picture);
  EXPECT_EQ(m.viewer->image_copy(), copy);
  EXPECT_EQ(testing_support::bytes_of(m.viewer->image_copy()), copy_bytes);
}

}  // namespace
