// What the real program's window shows in the corners of its drawing: very
// wide pictures, the strip after a redraw of only part of it, windows lower
// than the strip, and the pointer while a large picture decodes. Everything
// is read back from the X server, as a user would see it.

#include <gtest/gtest.h>
// clang-format off
#include "tests/support/drag_source.h"
#include "tests/support/x11_app.h"
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/encoders.h"

namespace {

using testing_support::RunningProgram;
using Clock = std::chrono::steady_clock;

constexpr long red = 0xFF0000, blue = 0x0000FF;

// The window's pixels in a rectangle, as 0xRRGGBB, rows top to bottom.
std::vector<long> window_pixels(Display* dpy, Window win, int x, int y, int w, int h) {
  std::vector<long> out;
  XImage* img = XGetImage(dpy, win, x, y, w, h, AllPlanes, ZPixmap);
  if (!img) return out;
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) out.push_back(long(XGetPixel(img, col, row) & 0xFFFFFF));
  XDestroyImage(img);
  return out;
}

// Polls `ok` every 20 ms for up to ten seconds.
template <class Check>
bool becomes(Check ok) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void resize_window(Display* dpy, Window win, int w, int h) {
  XResizeWindow(dpy, win, w, h);
  XSync(dpy, False);
}

// A picture whose left half is red and right half blue, as a PNG file.
std::string write_halves(const testing_support::TempFolder& dir, int w, int h) {
  std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgb[(std::size_t(y) * w + x) * 3 + (x < w / 2 ? 0 : 2)] = 255;
  const std::string path = dir.file("halves.png");
  testing_support::write_file(path, testing_support::encode_png(w, h, 3, rgb));
  return path;
}

struct WideCase {
  const char* name;
  int picture_w, picture_h;
  int window_w, window_h;
};

std::ostream& operator<<(std::ostream& os, const WideCase& c) { return os << c.name; }

class WidePictures : public ::testing::TestWithParam<WideCase> {};

// Fitted to the height these pictures are wider than X11's 16-bit
// coordinates reach; the window still shows their centre: red on the left,
// blue on the right.
TEST_P(WidePictures, ShowTheirCentre) {
  const WideCase& c = GetParam();
  testing_support::TempFolder dir;
  const std::string path = write_halves(dir, c.picture_w, c.picture_h);
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere", {path});
    ASSERT_NE(app.window(), 0u);
    resize_window(dpy, app.window(), c.window_w, c.window_h);
    const int mid = c.window_h / 2;
    EXPECT_TRUE(becomes([&] {
      return app.pixel(c.window_w / 4, mid) == red && app.pixel(c.window_w * 3 / 4, mid) == blue;
    }));
    EXPECT_EQ(app.pixel(0, c.window_h - 1), red);
    EXPECT_EQ(app.pixel(c.window_w - 1, c.window_h - 1), blue);
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Program, WidePictures,
                         ::testing::Values(WideCase{"DefaultWindow", 6000, 20, 640, 440},
                                           WideCase{"LargeWindow", 8000, 200, 1000, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another window lies over part of the strip and goes away: the part it
// uncovers is redrawn on its own, and the strip must come out exactly as
// before, with no darker patch or seams.
TEST(Strip, IsTheSameAfterARedrawOfPartOfIt) {
  testing_support::TempFolder dir;
  // Stripes across, so that a second darkening or blur would show.
  constexpr int w = 640, h = 440;
  std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const std::size_t x = (i / 3) % w;
    rgb[i] = std::uint8_t(x % 64 < 32 ? 240 : 40);
    rgb[i + 1] = std::uint8_t(x * 255 / w);
    rgb[i + 2] = 128;
  }
  const std::string path = dir.file("stripes.png");
  testing_support::write_file(path, testing_support::encode_png(w, h, 3, rgb));

  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  {
    RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere", {path});
    ASSERT_NE(app.window(), 0u);
    ASSERT_TRUE(becomes([&] { return app.pixel(16, 200) == 0xF00680; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<long> before = window_pixels(dpy, app.window(), 0, 0, w, 60);
    ASSERT_FALSE(before.empty());

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    int root_x = 0, root_y = 0;
    Window child;
    XTranslateCoordinates(dpy, app.window(), DefaultRootWindow(dpy), 200, 10, &root_x, &root_y,
                          &child);
    const Window cover =
        XCreateWindow(dpy, DefaultRootWindow(dpy), root_x, root_y, 200, 60, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(dpy, cover);
    XSync(dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);

    std::vector<long> after;
    const bool same = becomes([&] {
      after = window_pixels(dpy, app.window(), 0, 0, w, 60);
      return after == before;
    });
    int differing = 0;
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
      differing += after[i] != before[i];
    EXPECT_TRUE(same) << differing << " pixels differ";
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

// The strip keeps its 50 rows in a window lower than that; the rows below
// the window count as the viewer's black. So a window `low` pixels high over
// a picture of colour c shows the strip rows that a full-height window shows
// over a picture of c in its top `low` rows and black below.
struct LowCase {
  const char* name;
  int w, low;
};

std::ostream& operator<<(std::ostream& os, const LowCase& c) { return os << c.name; }

class LowWindow : public ::testing::TestWithParam<LowCase> {};

TEST_P(LowWindow, ShowsTheStripTheRulesGive) {
  const LowCase& c = GetParam();
  constexpr std::uint8_t colour[3] = {200, 160, 60};
  testing_support::TempFolder dir;
  // The reference: c over the top rows of a picture as large as the window.
  constexpr int full_h = 440;
  std::vector<std::uint8_t> reference(std::size_t(c.w) * full_h * 3, 0);
  for (std::size_t i = 0; i < std::size_t(c.w) * c.low; ++i)
    for (int k = 0; k < 3; ++k) reference[i * 3 + k] = colour[k];
  testing_support::write_file(dir.file("reference.png"),
                              testing_support::encode_png(c.w, full_h, 3, reference));
  // The picture shown in the low window: c everywhere, ten times as wide as
  // high, so fitted to the window's height it covers the whole width.
  const int pw = c.w * 10, ph = c.low * 10;
  std::vector<std::uint8_t> uniform(std::size_t(pw) * ph * 3);
  for (std::size_t i = 0; i < uniform.size(); ++i) uniform[i] = colour[i % 3];
  testing_support::write_file(dir.file("uniform.png"),
                              testing_support::encode_png(pw, ph, 3, uniform));

  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  std::vector<long> expected, shown;
  {
    RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere", {dir.file("reference.png")});
    ASSERT_NE(app.window(), 0u);
    resize_window(dpy, app.window(), c.w, full_h);
    // Once the picture reaches both edges the window is drawn at its new
    // width; the strip is read when two reads a little apart agree.
    ASSERT_TRUE(becomes(
        [&] { return app.pixel(0, c.low - 1) != 0 && app.pixel(c.w - 1, c.low - 1) != 0; }));
    std::vector<long> last;
    ASSERT_TRUE(becomes([&] {
      expected = window_pixels(dpy, app.window(), 0, 0, c.w, c.low);
      const bool settled = !expected.empty() && expected == last;
      last = expected;
      return settled;
    }));
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  int differing = 0;
  {
    RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere", {dir.file("uniform.png")});
    ASSERT_NE(app.window(), 0u);
    resize_window(dpy, app.window(), c.w, c.low);
    // Until the low window is drawn the read shows the window as it was.
    const bool same = becomes([&] {
      shown = window_pixels(dpy, app.window(), 0, 0, c.w, c.low);
      return shown == expected;
    });
    for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i)
      differing += shown[i] != expected[i];
    EXPECT_TRUE(same) << differing << " pixels differ";
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Program, LowWindow,
                         ::testing::Values(LowCase{"OneRowShort", 640, 49},
                                           LowCase{"SmallWindow", 300, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cursor shape the pointer shows, as its pixels.
std::vector<unsigned long> cursor_now(Display* dpy) {
  std::vector<unsigned long> out;
  if (XFixesCursorImage* image = XFixesGetCursorImage(dpy)) {
    out.assign(image->pixels, image->pixels + image->width * image->height);
    out.push_back(image->width);
    out.push_back(image->height);
    XFree(image);
  }
  return out;
}

// The pixels of a font cursor, shown by a window of the test's own under the
// pointer.
std::vector<unsigned long> font_cursor(Display* dpy, unsigned shape) {
  const Window root = DefaultRootWindow(dpy);
  const Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 20, 20, 0, 0, 0);
  const Cursor cursor = XCreateFontCursor(dpy, shape);
  XDefineCursor(dpy, probe, cursor);
  XMapRaised(dpy, probe);
  XSync(dpy, False);
  XWarpPointer(dpy, None, probe, 0, 0, 0, 0, 10, 10);
  XSync(dpy, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<unsigned long> pixels = cursor_now(dpy);
  XDestroyWindow(dpy, probe);
  XFreeCursor(dpy, cursor);
  XSync(dpy, False);
  return pixels;
}

// While a large picture decodes, the pointer over the window is the busy
// cursor; once the picture is shown it is the crosshair.
TEST(Pointer, IsBusyWhileAPictureDecodesAndACrosshairOnceShown) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  int event_base = 0, error_base = 0;
  ASSERT_TRUE(XFixesQueryExtension(dpy, &event_base, &error_base));
  const auto busy = font_cursor(dpy, XC_watch);
  const auto crosshair = font_cursor(dpy, XC_tcross);
  ASSERT_FALSE(busy.empty());
  ASSERT_NE(busy, crosshair);

  testing_support::TempFolder dir;
  // Large enough that decoding it takes a while even optimised.
  constexpr int w = 6000, h = 4000;
  std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
  std::uint32_t noise = 1;
  for (std::uint8_t& b : rgb) {
    noise = noise * 1664525u + 1013904223u;
    b = std::uint8_t(noise >> 24 | 0x80);
  }
  testing_support::write_file(dir.file("large.jpg"), testing_support::encode_jpeg(w, h, 3, rgb));
  const std::string uri = "file://" + dir.file("large.jpg") + "\r\n";
  {
    RunningProgram app(dpy, QUILLMERE_BINARY, "Quillmere");
    ASSERT_NE(app.window(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    testing_support::DragSource source(dpy);
    ASSERT_TRUE(source.offer(app.window(), 320, 220));
    source.release(app.window());
    bool saw_busy = false, finished = false;
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (!finished && Clock::now() < end) {
      finished = source.serve(uri);
      saw_busy = saw_busy || cursor_now(dpy) == busy;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(finished);
    EXPECT_TRUE(saw_busy);
    EXPECT_TRUE(becomes([&] { return cursor_now(dpy) == crosshair; }));
    EXPECT_EQ(app.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

}  // namespace
