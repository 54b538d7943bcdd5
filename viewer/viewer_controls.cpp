/*
 * Setters and queries for the viewer's controls: a zoom or filter change rebuilds the display copy
 * from image_copy_ unless nothing is loaded or a rebuild is running, while progress settings only
 * store values that the next draw reads.
 */
#include <FL/Fl_RGB_Image.H>

#include "rgbtools/rgbtools.h"
#include "viewer/image_viewer.h"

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

// A range whose max is not above min hides the marker and keeps the old bounds; a smaller max
// pulls the stored value down to it, and a value is only ever clamped from above.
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
  if (type > 3 || type == filter_type_) return;
  filter_type_ = type;
  if (!refresh || !image_copy_ || rebuilding_) return;
  rebuild_at(multiplier_, false);
}
