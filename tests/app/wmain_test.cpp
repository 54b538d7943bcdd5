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
#include "tests/support/guards.h"
#include "tests/support/gui.h"

namespace {

using testing_support::EnvVar;

// A controller whose window goes away with the test.
struct Controller {
  Controller() : main(0, nullptr) {}
  ~Controller() { close_controller(main); }
  WMain main;
};

TEST(WMain, BuildsTheWidgetTree) {
  Controller c;
  WMain& m = c.main;
  ASSERT_NE(m.window, nullptr);
  EXPECT_STREQ(m.window->label(), "Quillmere");
  EXPECT_EQ(m.window->w(), 640);
  EXPECT_EQ(m.window->h(), 440);
  EXPECT_EQ(m.window->color(), 0x33333300u);
  EXPECT_EQ(m.window->labelcolor(), 0xAAAAAA00u);
  EXPECT_EQ(m.window->labelfont(), FL_FREE_FONT);
  EXPECT_EQ(m.window->labelsize(), 11);
  EXPECT_TRUE(m.window->shown());
  ASSERT_EQ(m.window->children(), 3);
  EXPECT_EQ(m.window->child(0), m.viewer);
  EXPECT_EQ(m.window->child(1), m.top_group);
  EXPECT_EQ(m.window->child(2), m.lower_group);
  EXPECT_EQ(m.window->resizable(), m.lower_group);
  EXPECT_EQ(m.viewer->notifier(), &m);
  ASSERT_EQ(m.top_group->children(), 1);
  EXPECT_EQ(m.top_group->child(0), m.strip_box);
  EXPECT_EQ(m.strip_box->box(), FL_NO_BOX);
  EXPECT_EQ(m.strip_box->label(), nullptr);
  EXPECT_EQ(m.lower_group->children(), 0);
  EXPECT_FALSE(m.lower_group->visible());
  EXPECT_EQ(m.strip_image, nullptr);
  EXPECT_EQ(m.current_image, nullptr);
}

TEST(WMain, ResizingKeepsTheStripFiftyHigh) {
  Controller c;
  WMain& m = c.main;
  testing_support::show_and_wait(m.window);
  m.window->resize(m.window->x(), m.window->y(), 800, 600);
  Fl::wait(0.01);
  auto bounds = [](Fl_Widget* w) { return std::vector<int>{w->x(), w->y(), w->w(), w->h()}; };
  EXPECT_EQ(bounds(m.viewer), (std::vector<int>{0, 0, 800, 600}));
  EXPECT_EQ(bounds(m.top_group), (std::vector<int>{0, 0, 800, 50}));
  EXPECT_EQ(bounds(m.strip_box), (std::vector<int>{0, 0, 800, 50}));
  EXPECT_EQ(bounds(m.lower_group), (std::vector<int>{0, 50, 800, 550}));
}

TEST(WMain, ReadsTheUserFoldersAndToleratesMissingOnes) {
  const EnvVar profile("USERPROFILE", "/home/\xC3\xA9lodie");
  const EnvVar local("LOCALAPPDATA", std::nullopt);
  Controller c;
  EXPECT_EQ(c.main.user_profile_dir, u"/home/\u00E9lodie");
  EXPECT_TRUE(c.main.local_appdata_dir.empty());
}

TEST(WMain, ReportsFromTheViewerChangeNothing) {
  Controller c;
  WMain& m = c.main;
  m.on_move(m.viewer, 3, 4, 1);
  m.on_click(m.viewer, 3, 4, 1);
  m.on_key(m.viewer, 'a', 0, 0, 0);
  EXPECT_EQ(m.current_image, nullptr);
  EXPECT_EQ(m.viewer->image_copy(), nullptr);
}

}  // namespace
