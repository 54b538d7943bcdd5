#pragma once
// The source side of an X drag and drop (XDND): offers one text/uri-list
// and answers the target's request for it. A test or tool that uses
// GoogleTest must include it before this header (Xlib's macros clash with it).

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace testing_support {

class DragSource {
 public:
  explicit DragSource(Display* dpy);
  ~DragSource();
  DragSource(const DragSource&) = delete;
  DragSource& operator=(const DragSource&) = delete;

  // Runs a whole drag of `uri_list` onto the target, letting go near window
  // position (x, y); returns whether the target accepted and finished the
  // drop within ten seconds.
  bool drop(Window target, int x, int y, const std::string& uri_list);

  // The steps of drop(), for a caller that watches the target meanwhile.
  // Moves the pointer to (x, y), enters the target and moves three pixels
  // to the right; returns whether it accepts the last position.
  bool offer(Window target, int x, int y);
  // Lets go over the target.
  void release(Window target);
  // Answers the target's pending requests for `uri_list` without waiting;
  // returns true once the target has reported the drop finished.
  bool serve(const std::string& uri_list);

 private:
  Atom atom(const char* name) const;
  void send(Window target, const char* type, std::vector<long> data);
  bool wait_for_message(const char* type, XEvent& out);
  void answer(const XSelectionRequestEvent& request, const std::string& uri_list);

  Display* dpy_;
  Window window_;
};

}  // namespace testing_support
