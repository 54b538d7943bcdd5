#pragma once
// rgbtools: free functions over RGB (depth 3) and RGBA (depth 4) images with
// packed rows. Operations that make an image return a new one owned by the
// caller, or null when they reject their input; in-place operations return 1
// when they changed the pixels and 0 when they rejected the input. Every
// image an operation returns is released with rgbtools::discard_image.

#include <cstddef>

class Fl_RGB_Image;

namespace rgbtools {

// Releases an image whether or not it owns its pixel array, and nulls the
// pointer. A null pointer is left alone.
void discard_image(Fl_RGB_Image*& image);

// Filter numbers: 0 box, 1 bilinear, 2 bicubic, 3 Lanczos 3, 4 B-spline.
Fl_RGB_Image* rescale(const Fl_RGB_Image* source, unsigned W, unsigned H, unsigned filter);

// Softens by shrinking by `factor` (bilinear) and enlarging back (B-spline).
Fl_RGB_Image* blur(const Fl_RGB_Image* source, unsigned factor);
int blur_inplace(Fl_RGB_Image* image, unsigned factor);

}  // namespace rgbtools
