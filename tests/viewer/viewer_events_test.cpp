// The event table, driven through the toolkit's own event state.

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/test_images.h"
#include "tests/viewer/recording_notifier.h"

namespace {

class ViewerEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<Fl_Window>(700, 500);
    viewer = new Fl_ImageViewer(10, 20, 640, 440);
    window->end();
    viewer->notifier(&notifier);
    // Fl's event state is global; it is zeroed so that no coordinates, keys or modifiers carry
    // over from an earlier test.
    Fl::e_x = Fl::e_y = Fl::e_dx = Fl::e_dy = Fl::e_state = Fl::e_keysym = 0;
  }

  int send(int event) { return viewer->handle(event); }

  std::unique_ptr<Fl_Window> window;
  Fl_ImageViewer* viewer = nullptr;
  RecordingNotifier notifier;
};

TEST_F(ViewerEvents, ReleaseReportsAClickOnlyWithAnImage) {
  Fl::e_x = 5;
  Fl::e_y = 40;
  Fl::e_keysym = FL_Button + 1;
  // Without an image, a release is neither reported nor taken.
  EXPECT_EQ(send(FL_RELEASE), 0);
  EXPECT_TRUE(notifier.reports.empty());

  imagecore::ImagePtr img(testing_support::make_uniform(4, 4, 3, {1, 2, 3}));
  viewer->image(img.get(), fit_to_height);
  EXPECT_EQ(send(FL_RELEASE), 0);
  Fl::e_keysym = FL_Button + 3;
  Fl::e_x = 30;
  Fl::e_y = 3;
  // Relative to the viewer at (10, 20), this is (20, -17), reported as (20, 0).
  send(FL_RELEASE);
  // (5 - 10, 40 - 20) is raised to (0, 20).
  EXPECT_EQ(notifier.reports,
            (std::vector<Report>{{"click", 0, 20, 1, 0}, {"click", 20, 0, 3, 0}}));
}

TEST_F(ViewerEvents, MovesAndLeaving) {
  Fl::e_x = 3;
  Fl::e_y = 500;
  // The move is reported relative to the viewer, (3 - 10, 500 - 20) = (-7, 480), without raising.
  EXPECT_EQ(send(FL_MOVE), 0);
  EXPECT_EQ(send(FL_LEAVE), 1);
  EXPECT_EQ(send(FL_ENTER), 1);
  // Leaving adds a move report of all zeros; entering adds nothing.
  EXPECT_EQ(notifier.reports, (std::vector<Report>{{"move", -7, 480, 1, 0}, {"move", 0, 0, 0, 0}}));
}

TEST_F(ViewerEvents, KeysAreTakenAndReportMaskedModifiers) {
  Fl::e_keysym = 'a';
  Fl::e_state = FL_SHIFT;
  EXPECT_EQ(send(FL_KEYDOWN), 1);
  Fl::e_keysym = FL_Escape;
  Fl::e_state = FL_CTRL | FL_ALT | FL_CAPS_LOCK;
  send(FL_KEYDOWN);
  // Shift and Ctrl and Alt are reported as their masked state bits, and Caps Lock is dropped.
  EXPECT_EQ(notifier.reports, (std::vector<Report>{{"key", 'a', 0x10000, 0, 0},
                                                   {"key", FL_Escape, 0, 0x40000, 0x80000}}));
  viewer->notifier(nullptr);
  // Keys are still taken with no notifier.
  EXPECT_EQ(send(FL_KEYDOWN), 1);
}

TEST_F(ViewerEvents, WheelIsReportedAsKey19AndNotTaken) {
  Fl::e_dx = 0;
  Fl::e_dy = 1;
  EXPECT_EQ(send(FL_MOUSEWHEEL), 0);
  // A downward wheel step is reported as key 19 with 1 in the third field and is not taken.
  EXPECT_EQ(notifier.reports, (std::vector<Report>{{"key", 19, 0, 1, 0}}));
}

TEST_F(ViewerEvents, DragAndDropIsAcceptedOnlyWithANotifier) {
  for (int e : {FL_DND_ENTER, FL_DND_DRAG, FL_DND_LEAVE, FL_DND_RELEASE}) EXPECT_EQ(send(e), 1);
  viewer->notifier(nullptr);
  for (int e : {FL_DND_ENTER, FL_DND_DRAG, FL_DND_LEAVE, FL_DND_RELEASE}) EXPECT_EQ(send(e), 0);
}

TEST_F(ViewerEvents, PasteHandsOverACopyOfTheText) {
  char text[] = "/tmp/a.jpg\n/tmp/b.png";
  Fl::e_text = text;
  Fl::e_length = int(std::strlen(text));
  EXPECT_EQ(send(FL_PASTE), 1);
  ASSERT_EQ(notifier.dropped.size(), 1u);
  EXPECT_EQ(notifier.dropped[0], text);
  // Equal text at a different address shows that the notifier received a copy.
  EXPECT_NE(notifier.dropped_pointer, text);
  viewer->notifier(nullptr);
  EXPECT_EQ(send(FL_PASTE), 0);
}

TEST_F(ViewerEvents, OtherEventsGetTheBoxAnswer) {
  for (int e : {FL_PUSH, FL_DRAG, FL_KEYUP, FL_SHORTCUT, FL_FOCUS, FL_UNFOCUS})
    EXPECT_EQ(send(e), 0) << e;
  EXPECT_TRUE(notifier.reports.empty());
}

}  // namespace
