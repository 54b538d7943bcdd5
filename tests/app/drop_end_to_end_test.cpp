// Drops a file on the running program through the X drag-and-drop protocol,
// from a drag source made here, and checks what the window then shows.

#include <gtest/gtest.h>
// clang-format off
#include "tests/support/x11_app.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/encoders.h"

namespace {

// The source side of XDND: offers one text/uri-list and answers the
// target's request for it.
class DragSource {
 public:
  explicit DragSource(Display* dpy) : dpy_(dpy) {
    window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    for (const char* name : {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop",
                             "XdndFinished", "XdndSelection", "XdndActionCopy", "text/uri-list"})
      atoms_.push_back(XInternAtom(dpy, name, False));
  }
  ~DragSource() { XDestroyWindow(dpy_, window_); }

  // Runs a whole drag of `uri_list` onto the target: the pointer arrives at
  // window position (x, y), as a user's does before the drag reaches the
  // window; then the drag enters, moves three pixels to the right, reporting
  // each motion as a drag source does, and lets go there. Returns whether the
  // target accepted the last position and finished the drop.
  bool drop(Window target, int x, int y, const std::string& uri_list) {
    XWarpPointer(dpy_, None, target, 0, 0, 0, 0, x, y);
    XSetSelectionOwner(dpy_, atom("XdndSelection"), window_, CurrentTime);
    send(target, "XdndEnter", {long(window_), 5L << 24, long(atom("text/uri-list")), 0, 0});
    bool accepted = false;
    for (int step = 0; step < 3; ++step) {
      int root_x = 0, root_y = 0;
      Window child;
      XTranslateCoordinates(dpy_, target, DefaultRootWindow(dpy_), x + step, y, &root_x, &root_y,
                            &child);
      send(target, "XdndPosition",
           {long(window_), 0, (long(root_x) << 16) | root_y, CurrentTime,
            long(atom("XdndActionCopy"))});
      XEvent status;
      if (!wait_for_message("XdndStatus", status)) return false;
      accepted = status.xclient.data.l[1] & 1;
    }
    if (!accepted) return false;
    send(target, "XdndDrop", {long(window_), 0, CurrentTime, 0, 0});

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == SelectionRequest) answer(e.xselectionrequest, uri_list);
        if (e.type == ClientMessage && Atom(e.xclient.message_type) == atom("XdndFinished"))
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  Atom atom(const char* name) const { return XInternAtom(dpy_, name, True); }

  void send(Window target, const char* type, std::vector<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
    XSendEvent(dpy_, target, False, NoEventMask, &e);
    XFlush(dpy_);
  }

  bool wait_for_message(const char* type, XEvent& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      while (XPending(dpy_)) {
        XNextEvent(dpy_, &out);
        if (out.type == ClientMessage && Atom(out.xclient.message_type) == atom(type)) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  void answer(const XSelectionRequestEvent& request, const std::string& uri_list) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = request.property;
    XChangeProperty(dpy_, request.requestor, request.property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uri_list.data()), int(uri_list.size()));
    XSendEvent(dpy_, request.requestor, False, NoEventMask, &reply);
    XFlush(dpy_);
  }

  Display* dpy_;
  Window window_;
  std::vector<Atom> atoms_;
};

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
    DragSource source(dpy);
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
