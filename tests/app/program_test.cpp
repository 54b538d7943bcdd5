// Starts the real program on the test display, checks its window through the
// X server, and closes it the way a window manager does.

#include <gtest/gtest.h>
// clang-format off
#include "tests/support/x11_app.h"
#include <X11/Xutil.h>
// clang-format on

#include <chrono>
#include <thread>

namespace {

TEST(Program, OpensItsWindowAndExitsCleanlyWhenClosed) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    testing_support::RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere");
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
    bool glowing = false;
    for (int i = 0; i < 250 && !glowing; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      glowing = app.pixel(320, 0) == 0x2D2D2D;
    }
    EXPECT_TRUE(glowing);
    EXPECT_EQ(app.pixel(320, 100), 0);

    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

}  // namespace
