/*
 * Starts the program under test as a child process, then polls the display's window tree for a
 * window whose title matches and whose _NET_WM_PID equals the child's pid. RunningProgram holds
 * the display, the child's pid and the found window. close_and_wait sends a WM_DELETE_WINDOW
 * client message and reaps the child, and pixel reads single pixels from the window. The
 * destructor kills and reaps any child whose pid is still positive, so close_and_wait sets pid_ to
 * -1 once it has reaped the child.
 */
#include "tests/support/x11_app.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testing_support {

namespace {

// Returns the single 32-bit CARDINAL in _NET_WM_PID, or -1 when the property is absent or has
// another count or format. Xlib hands format-32 data back as longs, hence the cast to long.
long window_pid(Display* dpy, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// The window with this title that the given process made.
Window find_window(Display* dpy, Window w, const std::string& title, pid_t pid) {
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    const bool match = title == name && window_pid(dpy, w) == pid;
    XFree(name);
    if (match) return w;
  }
  // Depth-first over the children, stopping at the first match; 0 means no window in this subtree
  // matched.
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i)
      found = find_window(dpy, children[i], title, pid);
    if (children) XFree(children);
  }
  return found;
}

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

RunningProgram::RunningProgram(Display* dpy, const char* binary, const std::string& title,
                               const std::vector<std::string>& args)
    : dpy_(dpy) {
  // The argument vector is built before fork: the child only calls exec.
  std::vector<char*> argv{const_cast<char*>(binary)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    execv(binary, argv.data());
    // Reached only when execv fails; _exit leaves the parent's atexit handlers and copied stdio
    // buffers alone.
    _exit(127);
  }
  // 500 polls of 20 ms give about ten seconds; window_ stays 0 if no window appears.
  for (int i = 0; i < 500 && !window_; ++i) {
    pause_briefly();
    window_ = find_window(dpy_, DefaultRootWindow(dpy_), title, pid_);
  }
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int RunningProgram::close_and_wait() {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window_;
  close.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, window_, False, NoEventMask, &close);
  XFlush(dpy_);
  for (int i = 0; i < 500; ++i) {
    pause_briefly();
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // A normal exit gives its status, a signal gives 128 plus its number; for example, SIGKILL
      // (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  // pid_ is left set here, so the destructor still kills and reaps the program.
  return -1;
}

long RunningProgram::pixel(int x, int y) const {
  // A 1 x 1 image at (x, y); XGetPixel returns the value in the layout of the window's visual.
  XImage* image = XGetImage(dpy_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return -1;
  const long v = static_cast<long>(XGetPixel(image, 0, 0));
  XDestroyImage(image);
  return v;
}

}  // namespace testing_support
