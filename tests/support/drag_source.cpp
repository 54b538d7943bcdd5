/*
 * Plays the source side of an XDND drop on an X display. The constructor makes a 1x1 window to own
 * XdndSelection and creates the protocol atoms. offer warps the pointer, sends XdndEnter and then
 * three XdndPosition messages, waiting for an XdndStatus after each one. release sends XdndDrop,
 * and serve answers SelectionRequest events with the uri list until XdndFinished arrives. drop
 * runs the three in that order, polling serve every 5 ms. Replies are read from this display
 * connection's own queue, so any other events queued there are consumed along the way.
 */
#include "tests/support/drag_source.h"

#include <chrono>
#include <thread>

namespace testing_support {

namespace {

// Bound on each wait, used by drop and wait_for_message alike.
constexpr std::chrono::seconds patience(10);
constexpr std::chrono::milliseconds poll_interval(5);
// XDND protocol version 5, in the top byte of XdndEnter's second word.
constexpr long xdnd_version = 5L << 24;

}  // namespace

DragSource::DragSource(Display* dpy) : dpy_(dpy) {
  // The target addresses its replies to this window, and every message names it in data.l[0].
  window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  // Made once here; atom() then only looks them up.
  for (const char* name : {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop",
                           "XdndFinished", "XdndSelection", "XdndActionCopy", "text/uri-list"})
    XInternAtom(dpy, name, False);
}

DragSource::~DragSource() { XDestroyWindow(dpy_, window_); }

bool DragSource::drop(Window target, int x, int y, const std::string& uri_list) {
  // A refused or unanswered offer returns false before XdndDrop is ever sent.
  if (!offer(target, x, y)) return false;
  release(target);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // A wait of its own, up to ten seconds after the drop, separate from the waits inside offer.
  while (std::chrono::steady_clock::now() < deadline) {
    if (serve(uri_list)) return true;
    std::this_thread::sleep_for(poll_interval);
  }
  return false;
}

bool DragSource::offer(Window target, int x, int y) {
  // The pointer arrives first, as a user's does before the drag reaches the
  // window; then the drag enters and moves three pixels to the right,
  // reporting each motion as a drag source does.
  XWarpPointer(dpy_, None, target, 0, 0, 0, 0, x, y);
  // Owning XdndSelection first is what makes the target's conversion request after the drop reach
  // this window as a SelectionRequest.
  XSetSelectionOwner(dpy_, atom("XdndSelection"), window_, CurrentTime);
  // Bit 0 of l[1] is left clear, so the target reads the types from l[2] to l[4]; only
  // text/uri-list is offered.
  send(target, "XdndEnter", {long(window_), xdnd_version, long(atom("text/uri-list")), 0, 0});
  bool accepted = false;
  for (int step = 0; step < 3; ++step) {
    int root_x = 0, root_y = 0;
    Window child;
    // XdndPosition carries root-window coordinates, so the window point (x + step, y) is
    // translated first.
    XTranslateCoordinates(dpy_, target, DefaultRootWindow(dpy_), x + step, y, &root_x, &root_y,
                          &child);
    // Root x goes in the high 16 bits and root y in the low 16 bits: (100, 40) packs to
    // 0x00640028.
    send(target, "XdndPosition",
         {long(window_), 0, (long(root_x) << 16) | root_y, CurrentTime,
          long(atom("XdndActionCopy"))});
    XEvent status;
    // A missing status within ten seconds ends the offer as refused.
    if (!wait_for_message("XdndStatus", status)) return false;
    // Bit 0 is the target's accept flag; each status overwrites the last, so only the final
    // position decides the result.
    accepted = status.xclient.data.l[1] & 1;
  }
  return accepted;
}

void DragSource::release(Window target) {
  send(target, "XdndDrop", {long(window_), 0, CurrentTime, 0, 0});
}

bool DragSource::serve(const std::string& uri_list) {
  // Handles only what is already queued and never blocks, so drop can keep polling until its
  // deadline.
  while (XPending(dpy_)) {
    XEvent e;
    XNextEvent(dpy_, &e);
    if (e.type == SelectionRequest) answer(e.xselectionrequest, uri_list);
    if (e.type == ClientMessage && Atom(e.xclient.message_type) == atom("XdndFinished"))
      return true;
  }
  return false;
}

Atom DragSource::atom(const char* name) const { return XInternAtom(dpy_, name, True); }

void DragSource::send(Window target, const char* type, std::vector<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  // data must hold at least five values; all three callers pass exactly five.
  for (int i = 0; i < 5; ++i) e.xclient.data.l[i] = data[i];
  XSendEvent(dpy_, target, False, NoEventMask, &e);
  XFlush(dpy_);
}

bool DragSource::wait_for_message(const char* type, XEvent& out) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(dpy_)) {
      XNextEvent(dpy_, &out);
      // Messages of any other type read while waiting are discarded, not put back.
      if (out.type == ClientMessage && Atom(out.xclient.message_type) == atom(type)) return true;
    }
    std::this_thread::sleep_for(poll_interval);
  }
  return false;
}

void DragSource::answer(const XSelectionRequestEvent& request, const std::string& uri_list) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = request.property;
  // The list is stored as 8-bit items under the request's own target type, replacing anything
  // already in the property.
  XChangeProperty(dpy_, request.requestor, request.property, request.target, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(uri_list.data()), int(uri_list.size()));
  // The SelectionNotify tells the requestor that its property now holds the data.
  XSendEvent(dpy_, request.requestor, False, NoEventMask, &reply);
  XFlush(dpy_);
}

}  // namespace testing_support
