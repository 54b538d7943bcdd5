/*
 * Turns toolkit events into notifier calls, with positions taken from the widget's top-left
 * corner; without a notifier, most events only get the base handling.
 */
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <cstring>

#include "viewer/image_viewer.h"

int Fl_ImageViewer::handle(int event) {
  const int base = Fl_Box::handle(event);
  switch (event) {
    case FL_PUSH: take_focus(); return base;
    case FL_RELEASE:
      if (image_copy_ && notifier_) {
        const int ex = Fl::event_x() - x();
        const int ey = Fl::event_y() - y();
        // A release left of or above the widget reports 0, while the right and bottom edges are
        // not clamped.
        notifier_->on_click(this, ex < 0 ? 0 : ex, ey < 0 ? 0 : ey, Fl::event_button());
      }
      return base;
    case FL_LEAVE:
      // Leaving is reported as a move to 0, 0 with a last argument of 0; moves inside pass 1.
      if (notifier_) notifier_->on_move(this, 0, 0, 0);
      return base;
    case FL_KEYDOWN:
      if (notifier_) {
        const int state = Fl::event_state();
        notifier_->on_key(this, static_cast<std::uint16_t>(Fl::event_key() & 0xFFFF),
                          state & FL_SHIFT, state & FL_CTRL, state & FL_ALT);
      }
      // Every key press is claimed here, notifier or not.
      return 1;
    case FL_MOVE:
      if (notifier_) notifier_->on_move(this, Fl::event_x() - x(), Fl::event_y() - y(), 1);
      return base;
    case FL_PASTE: {
      if (!notifier_) return 0;
      const char* text = Fl::event_text();
      // The notifier gets its own copy, freed as soon as it returns.
      char* dropped = text ? strdup(text) : nullptr;
      if (dropped) {
        notifier_->on_drop_files(this, dropped);
        std::free(dropped);
      }
      fl_cursor(FL_CURSOR_CROSS);
      return 1;
    }
    case FL_MOUSEWHEEL:
      // The wheel reuses on_key, with FL_MOUSEWHEEL as the key and the horizontal and vertical
      // steps in the shift and ctrl places.
      if (notifier_) notifier_->on_key(this, FL_MOUSEWHEEL, Fl::event_dx(), Fl::event_dy(), 0);
      return base;
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
      // Accepting these is what makes the toolkit deliver a drop as a paste.
      return notifier_ ? 1 : 0;
    default: return base;
  }
}
