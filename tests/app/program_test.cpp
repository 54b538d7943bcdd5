// Starts the real program on the test display, checks its window through the
// X server, and closes it the way a window manager does. Pictures named on
// the command line are real files in a temporary folder.

#include <gtest/gtest.h>
// clang-format off
#include "tests/support/x11_app.h"
#include <X11/Xutil.h>
// clang-format on

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/rgbtools/bmp_builder.h"
#include "tests/support/encoders.h"

namespace {

using testing_support::RunningProgram;

// Waits up to five seconds for a window pixel to take this value.
bool pixel_becomes(const RunningProgram& app, int x, int y, long value) {
  for (int i = 0; i < 250; ++i) {
    if (app.pixel(x, y) == value) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(Program, OpensItsWindowAndExitsCleanlyWhenClosed) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere");
    const Window win = app.window();
    ASSERT_NE(win, 0u) << "no window titled Quillmere";

    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(dpy, win, &hint));
    EXPECT_STREQ(hint.res_name, "quillmere");
    XFree(hint.res_name);
    XFree(hint.res_class);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(dpy, win, &attributes));
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 440);

    // The frosted strip glows over the black viewer: the backdrop's top row
    // is 45 grey; below the strip all is black.
    EXPECT_TRUE(pixel_becomes(app, 320, 0, 0x2D2D2D));
    EXPECT_EQ(app.pixel(320, 100), 0);

    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

// Pictures 40 x 80, so fitted to the 440-pixel height each is 220 wide,
// centred at x = 210 .. 429 with black on either side.
constexpr long amber = 0xC8781E;  // amber.png
constexpr long teal = 0x1E8C8C;   // teal.bmp
constexpr long black = 0x000000;

struct NamedFiles {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the temporary folder
  long shown;                     // the colour inside the fitted picture
};

std::ostream& operator<<(std::ostream& os, const NamedFiles& c) { return os << c.name; }

class FilesOnTheCommandLine : public ::testing::TestWithParam<NamedFiles> {
 protected:
  void SetUp() override {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 40 * 80; ++i) rgb.insert(rgb.end(), {0xC8, 0x78, 0x1E});
    testing_support::write_file(dir.file("amber.png"), testing_support::encode_png(40, 80, 3, rgb));
    auto bmp = BmpBuilder::info(40, 80, 24, 0, 54);
    for (int i = 0; i < 40 * 80; ++i) bmp.raw({0x8C, 0x8C, 0x1E});  // blue, green, red
    testing_support::write_file(dir.file("teal.bmp"), bmp.bytes);
    testing_support::write_file(dir.file("notes.txt"), std::vector<std::uint8_t>(100, 'x'));
  }

  std::vector<std::string> args() const {
    std::vector<std::string> out;
    for (std::string arg : GetParam().args) {
      if (!arg.empty() && arg[0] == '@') arg = dir.path() + arg.substr(1);
      out.push_back(arg);
    }
    return out;
  }

  testing_support::TempFolder dir;
};

TEST_P(FilesOnTheCommandLine, FirstThatDecodesIsShownFittedToTheHeight) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere", args());
    ASSERT_NE(app.window(), 0u) << "no window titled Quillmere";
    const long shown = GetParam().shown;
    EXPECT_TRUE(pixel_becomes(app, 320, 250, shown));
    if (shown != black) {
      for (const int x : {210, 429}) {
        EXPECT_EQ(app.pixel(x, 60), shown) << x;
        EXPECT_EQ(app.pixel(x, 439), shown) << x;
      }
      EXPECT_EQ(app.pixel(209, 250), black);
      EXPECT_EQ(app.pixel(430, 250), black);
    }
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(
    Program, FilesOnTheCommandLine,
    ::testing::Values(NamedFiles{"OnePicture", {"@/amber.png"}, amber},
                      NamedFiles{"MissingFileThenPicture", {"@/missing.png", "@/teal.bmp"}, teal},
                      NamedFiles{"UndecodableThenPicture", {"@/notes.txt", "@/amber.png"}, amber},
                      NamedFiles{"FirstOfTwoPictures", {"@/teal.bmp", "@/amber.png"}, teal},
                      NamedFiles{"OptionLikeArgumentIsOnlyAName", {"--help", "@/amber.png"}, amber},
                      NamedFiles{"NothingDecodes", {"@/missing.png", "@/notes.txt"}, black}),
    ::testing::PrintToStringParamName());

}  // namespace
