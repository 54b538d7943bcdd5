// Starts the real program on the test display, finds its window through the
// X server, and closes it the way a window manager does.

// GoogleTest comes before Xlib, whose macros would otherwise clash with it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

long window_pid(Display* dpy, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// The window with this title that the given process made (other tests may
// have windows of the same title open on the display).
Window find_window(Display* dpy, Window w, const std::string& title, pid_t pid) {
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    const bool match = title == name && window_pid(dpy, w) == pid;
    XFree(name);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) found = find_window(dpy, children[i], title, pid);
    if (children) XFree(children);
  }
  return found;
}

TEST(Program, OpensItsWindowAndExitsCleanlyWhenClosed) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execl(QUILLMERE_BINARY, QUILLMERE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  Window win = 0;
  for (int i = 0; i < 500 && !win; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    win = find_window(dpy, DefaultRootWindow(dpy), "Quillmere", pid);
  }
  if (!win) kill(pid, SIGKILL);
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

  // The frosted strip glows over the black viewer: a light top row, dark
  // rows below the strip.
  auto grey_at = [&](int x, int y) {
    XImage* image = XGetImage(dpy, win, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1L;
    const long v = static_cast<long>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return v;
  };
  bool glowing = false;
  for (int i = 0; i < 250 && !glowing; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    glowing = grey_at(320, 0) == 0x2D2D2D;  // the backdrop's top row, 45 grey
  }
  EXPECT_TRUE(glowing);
  EXPECT_EQ(grey_at(320, 100), 0);

  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = win;
  close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, win, False, NoEventMask, &close);
  XFlush(dpy);

  int status = -1;
  pid_t done = 0;
  for (int i = 0; i < 500 && done == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = waitpid(pid, &status, WNOHANG);
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the program did not end after its window was closed";
  }
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  XCloseDisplay(dpy);
}

}  // namespace
