// The real program's window carries the installed icon as _NET_WM_ICON, the
// property task bars and window lists show.

#include <gtest/gtest.h>
// clang-format off
#include "tests/support/x11_app.h"
#include <X11/Xatom.h>
// clang-format on

#include <FL/Fl_PNG_Image.H>

#include <cstdint>
#include <vector>

namespace {

// The property's values: width, height, then one ARGB word per pixel. Xlib
// hands each 32-bit value over in a long, as the client that set it made it:
// only the low 32 bits count.
std::vector<unsigned long> net_wm_icon(Display* dpy, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (format == 32) {
      const auto* words = reinterpret_cast<const unsigned long*>(data);
      for (unsigned long i = 0; i < count; ++i) values.push_back(words[i] & 0xFFFFFFFFul);
    }
    XFree(data);
  }
  return values;
}

TEST(WindowIcon, TheWindowShowsTheInstalledIcon) {
  const Fl_PNG_Image installed(INSTALLED_ICON);
  ASSERT_EQ(installed.w(), 48);
  ASSERT_EQ(installed.h(), 48);
  ASSERT_EQ(installed.d(), 4);
  const auto* rgba = reinterpret_cast<const std::uint8_t*>(installed.data()[0]);

  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    testing_support::RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere");
    ASSERT_NE(app.window(), 0u);
    const std::vector<unsigned long> icon = net_wm_icon(dpy, app.window());
    ASSERT_EQ(icon.size(), 2u + 48 * 48);
    EXPECT_EQ(icon[0], 48u);
    EXPECT_EQ(icon[1], 48u);
    int differing = 0;
    for (int i = 0; i < 48 * 48; ++i) {
      const std::uint8_t* p = rgba + 4 * i;
      const unsigned long argb =
          std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
      differing += icon[2 + i] != argb;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

}  // namespace
