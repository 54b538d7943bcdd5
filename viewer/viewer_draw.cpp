#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "imagecore/image.h"
#include "viewer/fit_math.h"
#include "viewer/image_viewer.h"
#include "viewer/progress_marker.h"

void Fl_ImageViewer::draw() {
  if (drawing_) return;
  drawing_ = true;

  fl_push_clip(x(), y(), w(), h());
  const Fl_Color saved = fl_color();
  fl_color(color());
  fl_rectf(x(), y(), w(), h());
  if (display_copy_ && !rebuilding_) draw_display_copy();
  if (progress_visible_) draw_progress_marker();
  Fl_Box::draw();
  fl_color(saved);
  fl_pop_clip();

  if (notifier_) {
    Fl_Widget_Tracker alive(this);
    notifier_->on_drawn();
    if (alive.deleted()) return;
  }
  drawing_ = false;
}

void Fl_ImageViewer::draw_display_copy() {
  // X11 carries coordinates and pixmap sizes in 16 bits, so a display copy
  // past 32,767 pixels cannot be handed over whole: only the part the widget
  // shows is drawn, as a view on the display copy's rows.
  const int dw = display_copy_->w(), dh = display_copy_->h(), d = display_copy_->d();
  const viewer_math::Visible across = viewer_math::visible_part(w(), dw);
  const viewer_math::Visible down = viewer_math::visible_part(h(), dh);
  if (across.count == 0 || down.count == 0) return;
  const unsigned char* first =
      imagecore::pixels(display_copy_) + (std::size_t(down.first) * dw + across.first) * d;
  // A view of one row needs no line size, and one of two rows or more has a
  // line size that fits an int, as the whole copy's bytes fit 32 bits.
  const int line = down.count > 1 ? dw * d : 0;
  Fl_RGB_Image view(first, across.count, down.count, d, line);
  view.draw(x() + across.at, y() + down.at);
}

void Fl_ImageViewer::draw_progress_marker() {
  // X11 carries coordinates as 16-bit numbers, so a far-off marker would
  // wrap onto the picture: each part is drawn only where it meets the widget.
  const viewer_math::Area widget{x(), y(), w(), h()};
  const viewer_math::MarkerGeometry g = viewer_math::marker_geometry(
      x(), y(), w(), h(), progress_min_, progress_max_, progress_value_);
  if (viewer_math::areas_meet(viewer_math::bar_area(g), widget)) {
    fl_color(FL_BLACK);
    fl_rectf(g.mx - 1, g.my - 1, g.seg + 2, g.bh + 2);
    fl_color(progress_color_);
    fl_rectf(g.mx, g.my, g.seg, g.bh);
  }

  fl_font(FL_COURIER, 11);
  char text[32];
  std::snprintf(text, 24, "%d/%d", static_cast<int>(progress_value_),
                static_cast<int>(progress_max_));
  const int text_w = static_cast<int>(std::ceil(fl_width(text)));
  const viewer_math::Area label =
      viewer_math::label_area(g, text_w, fl_height() - fl_descent(), fl_descent());
  if (!viewer_math::areas_meet(label, widget)) return;
  fl_color(FL_BLACK);
  static const int outline[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                    {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
  for (const auto& o : outline) fl_draw(text, g.mx + o[0], g.ty + o[1]);
  fl_color(progress_color_);
  fl_draw(text, g.mx, g.ty);
}
