#include <FL/Fl_RGB_Image.H>

#include "imagecore/image.h"
#include "rgbtools/rgbtools.h"
#include "viewer/fit_math.h"
#include "viewer/image_viewer.h"

void Fl_ImageViewer::image(Fl_RGB_Image* img, int fit) {
  if (!img) return;
  // The new copy is taken before the old ones go, so that the viewer's own
  // image_copy or display_copy may be passed in.
  Fl_RGB_Image* copy = imagecore::owning_copy(img);
  rgbtools::discard_image(display_copy_);
  rgbtools::discard_image(image_copy_);
  image_copy_ = copy;
  if (!image_copy_) return;
  label(nullptr);
  if (fit == fit_to_height) {
    fit_type_ = fit_to_height;
    rebuild_by_height();
  } else {
    fit_type_ = fit_to_width;
    rebuild_by_width();
  }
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
  rebuilding_ = true;
  rgbtools::discard_image(display_copy_);
  multiplier_ = r;
  const int iw = image_copy_->w(), ih = image_copy_->h();
  const viewer_math::Size size =
      fit ? viewer_math::fitted_size(iw, ih, r) : viewer_math::scaled_size(iw, ih, r);
  display_copy_ =
      rgbtools::rescale(image_copy_, size.w, size.h, static_cast<unsigned>(filter_type_));
  rebuilding_ = false;
}
