#include "viewer/image_viewer.h"

#include <FL/Fl_RGB_Image.H>

#include "rgbtools/rgbtools.h"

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
