#include <FL/Fl_RGB_Image.H>

#include "imagecore/image.h"
#include "rgbtools/rgbtools.h"
#include "viewer/fit_math.h"
#include "viewer/image_viewer.h"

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

void Fl_ImageViewer::image(Fl_RGB_Image* img, int fit) {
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
  const int type = fit == fit_to_height ? fit_to_height : fit_to_width;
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
