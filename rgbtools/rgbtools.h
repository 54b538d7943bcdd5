#pragma once
// rgbtools: free functions over RGB (depth 3) and RGBA (depth 4) images with
// packed rows. Operations that make an image return a new one owned by the
// caller, or null when they reject their input; in-place operations return 1
// when they changed the pixels and 0 when they rejected the input. Every
// image an operation returns is released with rgbtools::discard_image.

#include <cstddef>
#include <cstdint>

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

// Tone curves. Every byte of every pixel (alpha included) goes through a
// 256-entry table: the caller's, or one built from the parameter.
Fl_RGB_Image* apply_lut(const Fl_RGB_Image* image, const unsigned char* table);
int apply_lut_inplace(Fl_RGB_Image* image, const unsigned char* table);
Fl_RGB_Image* gamma(const Fl_RGB_Image* image, double g);
int gamma_inplace(Fl_RGB_Image* image, double g);
Fl_RGB_Image* brightness(const Fl_RGB_Image* image, double percent);
int brightness_inplace(Fl_RGB_Image* image, double percent);
Fl_RGB_Image* contrast(const Fl_RGB_Image* image, double percent);
int contrast_inplace(Fl_RGB_Image* image, double percent);

// Complements red, green and blue; alpha is kept. Depth 3 or 4 only.
Fl_RGB_Image* invert(const Fl_RGB_Image* image);
int invert_inplace(Fl_RGB_Image* image);

// Draws an anti-aliased line from (x1, y1) up to, not including, (x2, y2)
// into an RGB or RGBA image; pixels outside the image are skipped. The colour
// word holds the opacity in bits 0-7 and the values for bytes 0, 1 and 2 of
// each pixel in bits 8-15, 16-23 and 24-31. Alpha bytes are never changed,
// and the caller calls uncache if the image may already have been drawn.
void draw_line(Fl_RGB_Image* image, int x1, int y1, int x2, int y2, std::uint32_t colour);

// Decodes a BMP file held in memory: core and info headers, 1, 4, 8, 16, 24
// and 32 bits per pixel, RLE8 and RLE4, top-down and bottom-up rows, and the
// AND mask of icon-style bitmaps (which gives an RGBA result). Null for
// anything it cannot decode; every read stays inside the buffer.
Fl_RGB_Image* load_bmp(const unsigned char* data, unsigned size);

}  // namespace rgbtools
