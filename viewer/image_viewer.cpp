#include "viewer/image_viewer.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imagecore/image.h"
#include "rgbtools/rgbtools.h"
#include "viewer/fit_math.h"
#include "viewer/grey_png.h"
#include "viewer/progress_marker.h"

namespace {

// The display copy of `source` at scale r; a fit keeps at least one pixel
// each way (viewer_math::fitted_size), a zoom does not.
imagecore::ImagePtr scaled_copy(const Fl_RGB_Image* source, float r, bool fit, int filter) {
  const int iw = source->w(), ih = source->h();
  const viewer_math::Size size =
      fit ? viewer_math::fitted_size(iw, ih, r) : viewer_math::scaled_size(iw, ih, r);
  return imagecore::ImagePtr(
      rgbtools::rescale(source, size.w, size.h, static_cast<unsigned>(filter)));
}

}  // namespace

Fl_ImageViewer::Fl_ImageViewer(int x, int y, int w, int h) : Fl_Box(x, y, w, h, nullptr) {
  box(FL_NO_BOX);
  color(FL_BLACK);
  labelcolor(FL_WHITE);
}

Fl_ImageViewer::~Fl_ImageViewer() {
  rgbtools::discard_image(display_copy_);
  rgbtools::discard_image(image_copy_);
}

void Fl_ImageViewer::resize(int x, int y, int w, int h) {
  Fl_Box::resize(x, y, w, h);
  if (fit_type_ == fit_to_width)
    rebuild_by_width();
  else
    rebuild_by_height();
  redraw();
}

void Fl_ImageViewer::image(Fl_RGB_Image* img, FitType fit) {
  if (!img) return;
  // Everything new is made before anything old goes: the viewer's own
  // image_copy or display_copy may be passed in, and running out of memory
  // part way leaves the viewer showing what it showed.
  imagecore::ImagePtr copy(imagecore::owning_copy(img));
  if (!copy) {
    rgbtools::discard_image(display_copy_);
    rgbtools::discard_image(image_copy_);
    return;
  }
  const FitType type = fit == fit_to_height ? fit_to_height : fit_to_width;
  const float r = type == fit_to_height ? viewer_math::height_ratio(h(), copy->h())
                                        : viewer_math::width_ratio(w(), copy->w());
  imagecore::ImagePtr display = scaled_copy(copy.get(), r, true, filter_type_);
  rgbtools::discard_image(display_copy_);
  rgbtools::discard_image(image_copy_);
  image_copy_ = copy.release();
  display_copy_ = display.release();
  multiplier_ = r;
  fit_type_ = type;
  label(nullptr);
  redraw();
}

void Fl_ImageViewer::rebuild_by_width() {
  if (!image_copy_ || rebuilding_) return;
  rebuild_at(viewer_math::width_ratio(w(), image_copy_->w()), true);
}

void Fl_ImageViewer::rebuild_by_height() {
  if (!image_copy_ || rebuilding_) return;
  rebuild_at(viewer_math::height_ratio(h(), image_copy_->h()), true);
}

void Fl_ImageViewer::rebuild_at(float r, bool fit) {
  // The old display copy goes first, so a zoomed view never holds two; if
  // the new one cannot be made the view is left empty, not half rebuilt.
  struct Rebuilding {
    bool& flag;
    explicit Rebuilding(bool& f) : flag(f) { flag = true; }
    ~Rebuilding() { flag = false; }
  } rebuilding(rebuilding_);
  rgbtools::discard_image(display_copy_);
  multiplier_ = r;
  display_copy_ = scaled_copy(image_copy_, r, fit, filter_type_).release();
}

void Fl_ImageViewer::unload_image() {
  rgbtools::discard_image(display_copy_);
  rgbtools::discard_image(image_copy_);
}

void Fl_ImageViewer::multiplier(float m) {
  if (!image_copy_ || rebuilding_) return;
  rebuild_at(m, false);
}

void Fl_ImageViewer::fit_width() { rebuild_by_width(); }

void Fl_ImageViewer::fit_height() { rebuild_by_height(); }

int Fl_ImageViewer::display_w() const { return display_copy_ ? display_copy_->w() : 0; }

int Fl_ImageViewer::display_h() const { return display_copy_ ? display_copy_->h() : 0; }

void Fl_ImageViewer::progress_range(std::uint32_t min, std::uint32_t max) {
  if (max > min) {
    progress_min_ = min;
    progress_max_ = max;
    if (progress_value_ > max) progress_value_ = max;
    progress_visible_ = true;
  } else {
    progress_visible_ = false;
  }
}

void Fl_ImageViewer::progress_value(std::uint32_t v) {
  progress_value_ = v < progress_max_ ? v : progress_max_;
}

void Fl_ImageViewer::filter_type(int type, bool refresh) {
  if (type >= static_cast<int>(filter_number::bspline) || type == filter_type_) return;
  filter_type_ = type;
  if (!refresh || !image_copy_ || rebuilding_) return;
  rebuild_at(multiplier_, false);
}

int Fl_ImageViewer::save_png(const char* path) {
  return write_grey_png(path, display_copy_) ? 1 : 0;
}

int Fl_ImageViewer::handle(int event) {
  const int base = Fl_Box::handle(event);
  switch (event) {
    case FL_PUSH: take_focus(); return base;
    case FL_RELEASE:
      if (image_copy_ && notifier_) {
        const int ex = Fl::event_x() - x();
        const int ey = Fl::event_y() - y();
        notifier_->on_click(this, ex < 0 ? 0 : ex, ey < 0 ? 0 : ey, Fl::event_button());
      }
      return base;
    case FL_LEAVE:
      if (notifier_) notifier_->on_move(this, 0, 0, 0);
      return base;
    case FL_KEYDOWN:
      if (notifier_) {
        const int state = Fl::event_state();
        notifier_->on_key(this, static_cast<std::uint16_t>(Fl::event_key() & 0xFFFF),
                          state & FL_SHIFT, state & FL_CTRL, state & FL_ALT);
      }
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
