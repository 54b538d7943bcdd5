/*
 * Hands the caller's image pointer, by reference, to imagecore::release_image.
 */
#include "imagecore/image.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

void discard_image(Fl_RGB_Image*& image) { imagecore::release_image(image); }

}  // namespace rgbtools
