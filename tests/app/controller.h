#pragma once
// The program's controller, built for one test and taken down after it.

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include "app/wmain.h"
#include "rgbtools/rgbtools.h"

// Closes the controller's window and releases the images it leaves to its
// owner (the program itself never destroys its controller).
inline void close_controller(WMain& m) {
  m.window->hide();
  Fl::delete_widget(m.window);
  Fl::wait(0.01);
  rgbtools::discard_image(m.strip_image);
  rgbtools::discard_image(m.current_image);
}
