// Drawing in a real double-buffered window; the notifier reads the drawn
// pixels back at the end of each draw, while the back buffer is current.

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/support/gui.h"
#include "tests/support/test_images.h"
#include "tests/viewer/recording_notifier.h"

namespace {

using imagecore::ImagePtr;
using testing_support::make_image;
using testing_support::make_uniform;

constexpr std::uint32_t black = 0x000000, red = 0xFF0000, white = 0xFFFFFF, blue = 0x0000FF,
                        marker = 0x9999FF;

class ViewerDraw : public ::testing::Test {
 protected:
  // A blue window of ww x wh with a viewer of the given kind at (vx, vy).
  template <class Viewer = Fl_ImageViewer>
  Viewer* open(int ww, int wh, int vx, int vy, int vw, int vh) {
    window = std::make_unique<Fl_Double_Window>(ww, wh);
    window->color(FL_BLUE);
    auto* made = new Viewer(vx, vy, vw, vh);
    viewer = made;
    window->end();
    notifier.viewer = viewer;
    notifier.capture_w = ww;
    notifier.capture_h = wh;
    viewer->notifier(&notifier);
    testing_support::show_and_wait(window.get());
    return made;
  }

  const testing_support::Capture& draw() {
    const int before = notifier.drawn;
    window->redraw();
    EXPECT_TRUE(testing_support::wait_until([&] { return notifier.drawn > before; }));
    return notifier.capture;
  }

  std::unique_ptr<Fl_Double_Window> window;
  Fl_ImageViewer* viewer = nullptr;
  RecordingNotifier notifier;
};

TEST_F(ViewerDraw, EmptyViewerIsBlackAndStillReportsTheDraw) {
  open(640, 440, 0, 0, 640, 440);
  const int before = notifier.drawn;
  const auto& c = draw();
  EXPECT_EQ(notifier.drawn, before + 1);
  EXPECT_EQ(c.at(0, 0), black);
  EXPECT_EQ(c.at(639, 439), black);
}

TEST_F(ViewerDraw, FittedPictureIsCentred) {
  open(640, 440, 0, 0, 640, 440);
  ImagePtr img(make_uniform(1000, 750, 3, {255, 0, 0}));
  viewer->image(img.get(), fit_to_height);  // 586 x 439 at (27, 0)
  const auto& c = draw();
  EXPECT_EQ(c.at(26, 100), black);
  EXPECT_EQ(c.at(27, 100), red);
  EXPECT_EQ(c.at(612, 100), red);
  EXPECT_EQ(c.at(613, 100), black);
  EXPECT_EQ(c.at(300, 0), red);
  EXPECT_EQ(c.at(300, 438), red);
  EXPECT_EQ(c.at(300, 439), black);
}

TEST_F(ViewerDraw, ANewImageIsDrawnUnasked) {
  open(640, 440, 0, 0, 640, 440);
  Fl::flush();
  const int before = notifier.drawn;
  ImagePtr img(make_uniform(1000, 750, 3, {255, 0, 0}));
  viewer->image(img.get(), fit_to_height);
  EXPECT_EQ(viewer->damage() & FL_DAMAGE_ALL, FL_DAMAGE_ALL);
  ASSERT_TRUE(testing_support::wait_until([&] { return notifier.drawn > before; }));
  EXPECT_EQ(notifier.capture.at(300, 100), red);
}

TEST_F(ViewerDraw, OversizedDisplayCopyIsClippedToTheViewer) {
  open(840, 540, 100, 50, 640, 440);
  // 400 x 220, its first 40 columns green; zoomed twice it is 800 x 440 and
  // starts 80 pixels left of the viewer, so the green part lies outside.
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 400; ++x) {
      bytes.push_back(x < 40 ? 0 : 255);
      bytes.push_back(x < 40 ? 255 : 0);
      bytes.push_back(0);
    }
  ImagePtr img(make_image(400, 220, 3, bytes));
  viewer->image(img.get(), fit_to_height);
  viewer->multiplier(2.0f);
  const auto& c = draw();
  EXPECT_EQ(c.at(99, 100), blue);
  EXPECT_EQ(c.at(100, 100), red);
  EXPECT_EQ(c.at(20, 100), blue);
  EXPECT_EQ(c.at(739, 100), red);
  EXPECT_EQ(c.at(740, 100), blue);
  EXPECT_EQ(c.at(300, 49), blue);
  EXPECT_EQ(c.at(300, 50), red);
}

TEST_F(ViewerDraw, ProgressMarkerOfTheWorkedExample) {
  open(640, 440, 0, 0, 640, 440);
  ImagePtr img(make_uniform(640, 440, 3, {255, 255, 255}));
  viewer->image(img.get(), fit_to_height);
  viewer->progress_range(0, 9);
  viewer->progress_value(3);
  const auto& c = draw();
  // Frame (192, 435) 66 x 4 in black around the bar (193, 436) 64 x 2.
  EXPECT_EQ(c.at(191, 436), white);
  EXPECT_EQ(c.at(192, 436), black);
  EXPECT_EQ(c.at(193, 435), black);
  EXPECT_EQ(c.at(193, 436), marker);
  EXPECT_EQ(c.at(256, 437), marker);
  EXPECT_EQ(c.at(257, 437), black);
  EXPECT_EQ(c.at(256, 438), black);
  EXPECT_EQ(c.at(258, 437), white);
  EXPECT_EQ(c.at(256, 439), white);
  // The label "3/9" sits on the baseline 434 from x = 193: its strokes are
  // tinted with the marker colour (blue above red, as anti-aliased text
  // allows), outlined in black; nothing of it lies left of x = 192.
  int label = 0, outline = 0;
  for (int y = 420; y < 434; ++y) {
    for (int x = 192; x < 225; ++x) {
      const std::uint32_t p = c.at(x, y);
      label += (p & 0xFF) > ((p >> 16) & 0xFF) + 20;
      outline += std::max({p >> 16, (p >> 8) & 0xFF, p & 0xFF}) < 100;
    }
    EXPECT_EQ(c.at(190, y), white);
  }
  EXPECT_GT(label, 5);
  EXPECT_GT(outline, 5);
}

// Marker positions far off the widget, beyond the 16-bit coordinates that
// X11 carries; drawn there, the label would wrap onto the picture.
struct FarMarker {
  const char* name;
  std::uint32_t min, max, value;
};

std::ostream& operator<<(std::ostream& os, const FarMarker& m) { return os << m.name; }

class FarOffMarker : public ViewerDraw, public ::testing::WithParamInterface<FarMarker> {};

TEST_P(FarOffMarker, LeavesThePictureUntouched) {
  open(640, 440, 0, 0, 640, 440);
  ImagePtr img(make_uniform(640, 440, 3, {255, 255, 255}));
  viewer->image(img.get(), fit_to_height);
  viewer->progress_range(GetParam().min, GetParam().max);
  viewer->progress_value(GetParam().value);
  ASSERT_TRUE(viewer->progress_visible());
  const auto& c = draw();
  int touched = 0;
  for (int y = 0; y < 440; ++y)
    for (int x = 0; x < 640; ++x) touched += c.at(x, y) != white;
  EXPECT_EQ(touched, 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, FarOffMarker,
                         ::testing::Values(
                             // Slots of 2 pixels: x = 66001, which is 465 in 16 bits.
                             FarMarker{"Value33000Of999999", 0, 999999, 33000},
                             // 2^31 - 1 slots of 320 pixels left of the first: held at -2^29.
                             FarMarker{"FarLeft", 0x7FFFFFFF, 0x80000000, 0},
                             // 2^31 - 1 slots of 2 pixels to the right: held at +2^29.
                             FarMarker{"FarRight", 0, 0xFFFFFFF0, 0x7FFFFFFF}),
                         [](const ::testing::TestParamInfo<FarMarker>& info) {
                           return info.param.name;
                         });

// Counts the draws that the toolkit starts, apart from nested ones.
class CountingViewer : public Fl_ImageViewer {
 public:
  using Fl_ImageViewer::Fl_ImageViewer;
  void draw() override {
    (depth++ == 0 ? outer : nested) += 1;
    Fl_ImageViewer::draw();
    --depth;
  }
  int depth = 0, outer = 0, nested = 0;
};

TEST_F(ViewerDraw, EveryDrawIsReportedOnceAndNestedDrawsNever) {
  notifier.nested = true;  // on_drawn asks for another draw, which is skipped
  CountingViewer* counting = open<CountingViewer>(640, 440, 0, 0, 640, 440);
  draw();
  draw();
  EXPECT_GE(counting->outer, 2);
  EXPECT_EQ(counting->nested, counting->outer);
  EXPECT_EQ(notifier.drawn, counting->outer);
}

}  // namespace
