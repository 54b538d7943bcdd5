#include <FL/Fl_RGB_Image.H>

#include "rgbtools/rgbtools.h"

namespace rgbtools {

void discard_image(Fl_RGB_Image*& image) {
  if (!image) return;
  // Images made here do not own their arrays; the toolkit's own images do and
  // free them in their destructor.
  if (image->array && !image->alloc_array) delete[] image->array;
  delete image;
  image = nullptr;
}

}  // namespace rgbtools
