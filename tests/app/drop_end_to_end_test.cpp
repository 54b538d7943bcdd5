// Drops a file on the running program through the X drag-and-drop protocol,
// from a drag source of our own, and checks what the window then shows.

#include <gtest/gtest.h>
// clang-format off
#include "tests/support/drag_source.h"
#include "tests/support/x11_app.h"
// clang-format on

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/encoders.h"

namespace {

// Where in the window the file is let go: over the picture or over the strip.
struct DropPoint {
  const char* name;
  int x, y;
};

std::ostream& operator<<(std::ostream& os, const DropPoint& p) { return os << p.name; }

class DropEndToEnd : public ::testing::TestWithParam<DropPoint> {};

TEST_P(DropEndToEnd, ADroppedPictureIsShownFittedAndCentred) {
  testing_support::TempFolder dir;
  // 200 x 220 red: fitted to the 440-pixel height it is 400 x 440, centred at
  // x = 120. The name needs escaping in a URI.
  std::vector<std::uint8_t> red(200 * 220 * 3);
  for (std::size_t i = 0; i < red.size(); i += 3) red[i] = 255;
  testing_support::write_file(dir.file("red picture \xC3\xA9.png"),
                              testing_support::encode_png(200, 220, 3, red));
  const std::string uri = "file://" + dir.path() + "/red%20picture%20%C3%A9.png\r\n";

  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    testing_support::RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere");
    ASSERT_NE(app.window(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    testing_support::DragSource source(dpy);
    ASSERT_TRUE(source.drop(app.window(), GetParam().x, GetParam().y, uri));

    bool shown = false;
    for (int i = 0; i < 250 && !shown; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      shown = app.pixel(320, 220) == 0xFF0000;
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(app.pixel(119, 220), 0x000000);
    EXPECT_EQ(app.pixel(120, 220), 0xFF0000);
    EXPECT_EQ(app.pixel(519, 439), 0xFF0000);
    EXPECT_EQ(app.pixel(520, 220), 0x000000);
    // Under the strip the picture is frosted: darker than the picture,
    // brighter than the black around it.
    const long frosted = app.pixel(320, 25);
    EXPECT_GT((frosted >> 16) & 0xFF, 64);
    EXPECT_LT((frosted >> 16) & 0xFF, 200);
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(AnywhereInTheWindow, DropEndToEnd,
                         ::testing::Values(DropPoint{"OverThePicture", 320, 220},
                                           DropPoint{"OverTheStrip", 320, 25},
                                           DropPoint{"StripCorner", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
