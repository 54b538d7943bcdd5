// Drops a file on the running program through the X drag-and-drop protocol,
// from a drag source of our own and from a real GTK 3 one (the toolkit file
// managers are built on), and checks what the window then shows.

#include <gtest/gtest.h>
// clang-format off
#include "tests/support/drag_source.h"
#include "tests/support/x11_app.h"
// clang-format on

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/encoders.h"
#include "tests/support/gtk_drag.h"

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

// Waits up to five seconds for a window pixel to take this value.
bool pixel_becomes(const testing_support::RunningProgram& app, int x, int y, long value) {
  for (int i = 0; i < 250; ++i) {
    if (app.pixel(x, y) == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The way a person's drag comes into the 640 x 440 window from a file
// manager at the screen's bottom right: the points it passes, in window
// coordinates, letting go at the last.
struct DragPath {
  const char* name;
  std::vector<std::pair<int, int>> points;
};

std::ostream& operator<<(std::ostream& os, const DragPath& p) { return os << p.name; }

class GtkDropEndToEnd : public ::testing::TestWithParam<DragPath> {};

// GTK's source ends its pointer grab as it lets go, so the pointer enters
// the window just before the drop arrives: wherever that is, the drop must
// still reach the viewer.
TEST_P(GtkDropEndToEnd, TheDropIsTakenOnTheEmptyWindowAndOverAPicture) {
  testing_support::TempFolder dir;
  // 200 x 220 fitted to the 440-pixel height covers the window's centre.
  struct Picture {
    const char* name;
    long colour;
  };
  const Picture pictures[] = {{"red.png", 0xFF0000}, {"blue.png", 0x0000FF}};
  for (const Picture& picture : pictures) {
    std::vector<std::uint8_t> rgb(200 * 220 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = std::uint8_t(picture.colour >> 16);
      rgb[i + 2] = std::uint8_t(picture.colour);
    }
    testing_support::write_file(dir.file(picture.name),
                                testing_support::encode_png(200, 220, 3, rgb));
  }

  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    testing_support::RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere");
    ASSERT_NE(app.window(), 0u);
    ASSERT_TRUE(pixel_becomes(app, 320, 220, 0x000000));
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(dpy, app.window(), DefaultRootWindow(dpy), 0, 0, &left, &top, &child);
    std::vector<testing_support::RootPoint> path;
    for (const auto& [x, y] : GetParam().points) path.push_back({left + x, top + y});

    for (const Picture& picture : pictures) {
      SCOPED_TRACE(picture.name);
      EXPECT_EQ(testing_support::gtk_drag("file://" + dir.file(picture.name), path), 0);
      EXPECT_TRUE(pixel_becomes(app, 320, 220, picture.colour));
    }
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(
    FromAFileManager, GtkDropEndToEnd,
    ::testing::Values(DragPath{"EnterOverThePictureLetGoOnTheStrip", {{320, 220}, {320, 25}}},
                      DragPath{"EnterOverTheStripLetGoThere", {{700, 25}, {320, 25}}},
                      DragPath{"TopLeftCorner", {{-20, 0}, {0, 0}}},
                      DragPath{"TopRightCorner", {{680, 0}, {639, 0}}},
                      DragPath{"BottomLeftCorner", {{0, 480}, {0, 439}}},
                      DragPath{"BottomRightCorner", {{680, 439}, {639, 439}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Waits up to five seconds for a window pixel to come within `tolerance` of
// this colour in each channel.
bool pixel_nears(const testing_support::RunningProgram& app, int x, int y, long colour,
                 int tolerance) {
  for (int i = 0; i < 250; ++i) {
    const long got = app.pixel(x, y);
    bool near = true;
    for (int shift : {16, 8, 0})
      near =
          near && std::abs(int((got >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= tolerance;
    if (near) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Each kind the program opens besides JPEG, PNG and BMP, as their own
// encoders write it, dropped in turn from GTK onto one running program.
TEST(EveryKindDropped, IsShownFromAFileManager) {
  testing_support::TempFolder dir;
  struct Picture {
    const char* name;
    long colour;
    std::string encode;  // from src.png
    int tolerance;       // for lossy codecs
  } pictures[] = {
      {"red.webp", 0xFF0000, "cwebp -quiet -lossless src.png -o red.webp", 0},
      {"green.gif", 0x00FF00, "convert src.png green.gif", 0},
      {"blue.tiff", 0x0000FF, "convert src.png -compress lzw blue.tiff", 0},
      {"yellow.heic", 0xFFFF00, "heif-enc -q 90 src.png -o yellow.heic >/dev/null", 8},
      {"magenta.avif", 0xFF00FF, "avifenc -s 10 src.png magenta.avif >/dev/null", 8},
  };
  for (const Picture& picture : pictures) {
    std::vector<std::uint8_t> rgb(200 * 220 * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
      for (int c = 0; c < 3; ++c) rgb[i + c] = std::uint8_t(picture.colour >> (16 - 8 * c));
    testing_support::write_file(dir.file("src.png"), testing_support::encode_png(200, 220, 3, rgb));
    testing_support::run_tool("cd " + dir.path() + " && " + picture.encode);
  }

  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    testing_support::RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere");
    ASSERT_NE(app.window(), 0u);
    ASSERT_TRUE(pixel_becomes(app, 320, 220, 0x000000));
    int left = 0, top = 0;
    Window child;
    XTranslateCoordinates(dpy, app.window(), DefaultRootWindow(dpy), 0, 0, &left, &top, &child);
    const std::vector<testing_support::RootPoint> path = {{left + 320, top + 220},
                                                          {left + 320, top + 25}};
    for (const Picture& picture : pictures) {
      SCOPED_TRACE(picture.name);
      EXPECT_EQ(testing_support::gtk_drag("file://" + dir.file(picture.name), path), 0);
      EXPECT_TRUE(pixel_nears(app, 320, 220, picture.colour, picture.tolerance));
      EXPECT_TRUE(pixel_becomes(app, 119, 220, 0x000000));
    }
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

}  // namespace
