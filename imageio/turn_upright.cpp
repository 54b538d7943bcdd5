#include "imageio/turn_upright.h"

#include "rgbtools/rgbtools.h"

namespace imageio {

imagecore::ImagePtr turn_upright(imagecore::ImagePtr img, int orientation) {
  if (!img) return img;
  // Orientations 5 and 7 are the quarter turns of 6 and 8 followed by a
  // mirror: stored rows become columns read from the other side.
  switch (orientation) {
    case 2: rgbtools::flip_horizontal_inplace(img.get()); break;
    case 3: img.reset(rgbtools::rotate_180(img.get())); break;
    case 4: rgbtools::flip_vertical_inplace(img.get()); break;
    case 5:
      img.reset(rgbtools::rotate_90(img.get()));
      rgbtools::flip_horizontal_inplace(img.get());
      break;
    case 6: img.reset(rgbtools::rotate_90(img.get())); break;
    case 7:
      img.reset(rgbtools::rotate_270(img.get()));
      rgbtools::flip_horizontal_inplace(img.get());
      break;
    case 8: img.reset(rgbtools::rotate_270(img.get())); break;
    default: break;
  }
  return img;
}

}  // namespace imageio
