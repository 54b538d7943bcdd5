#pragma once
// rgbtools: free functions over RGB (depth 3) and RGBA (depth 4) images, the
// widget toolkit's Fl_RGB_Image with packed rows (pixel (x, y) begins at byte
// (y * w + x) * d; the line size is never consulted).
//
// Operations that make an image only read their source and return a new image
// owned by the caller, or null when they reject their input; release it with
// rgbtools::discard_image. In-place operations return 1 when they changed the
// pixels and 0 when they rejected the input, and call the image's uncache()
// after changing them, unless their line says otherwise. A rejected call
// changes nothing and leaves nothing allocated. Pixel loops run on all cores;
// their results never depend on the number of threads.

#include <cstddef>
#include <cstdint>

#include "resize/filter_numbers.h"

class Fl_RGB_Image;

namespace rgbtools {

// Releases an image of either kind (owning its array or not) and nulls the
// pointer; a null pointer is left alone. Images the resampling engine
// returns are released here too.
void discard_image(Fl_RGB_Image*& image);

// A new W x H image of the source's depth (3 or 4), resampled with filter
// number `filter` (filter_number::box .. filter_number::bspline); null for a
// null source, W or H of 0, another depth or filter number. The source's own
// size gives an exact copy.
Fl_RGB_Image* rescale(const Fl_RGB_Image* source, unsigned W, unsigned H, unsigned filter);

// Softens by shrinking to the size divided by `factor` (bilinear; 0 counts
// as 1 and a reduced side of 0 becomes 10) and enlarging back (B-spline).
// Depth 3 or 4; null or 0 for what rescale rejects.
Fl_RGB_Image* blur(const Fl_RGB_Image* source, unsigned factor);
int blur_inplace(Fl_RGB_Image* image, unsigned factor);

// Tone curves: every byte of every pixel, alpha included, goes through a
// 256-entry table: the caller's (256 bytes, only read), or one built from the
// parameter. Any depth; null or 0 for a null image, one without pixels or a
// null table.
Fl_RGB_Image* apply_lut(const Fl_RGB_Image* image, const unsigned char* table);
int apply_lut_inplace(Fl_RGB_Image* image, const unsigned char* table);
// g > 1 brightens the mid-tones, g < 1 darkens them; 1 changes nothing.
Fl_RGB_Image* gamma(const Fl_RGB_Image* image, double g);
int gamma_inplace(Fl_RGB_Image* image, double g);
// percent: 0 changes nothing, -100 gives black, +100 doubles every value.
Fl_RGB_Image* brightness(const Fl_RGB_Image* image, double percent);
int brightness_inplace(Fl_RGB_Image* image, double percent);
// percent: 0 changes nothing, -100 gives 128 everywhere; the pivot is 128.
Fl_RGB_Image* contrast(const Fl_RGB_Image* image, double percent);
int contrast_inplace(Fl_RGB_Image* image, double percent);

// Complements red, green and blue; alpha is kept. Depth 3 or 4 only.
Fl_RGB_Image* invert(const Fl_RGB_Image* image);
int invert_inplace(Fl_RGB_Image* image);

// A convolution kernel: `count` (width * height, kept in 8 bits) weights,
// row by row, owned by the record. An empty kernel has every field zero.
struct filter_kernel {
  std::uint8_t width;
  std::uint8_t height;
  float factor;
  float bias;
  std::uint8_t count;
  float* values;
};

// A new kernel owned by the caller (release it with discard_kernel), never
// null: "blur", "blurmore", "sharpen" or "sharpenmore" (exact,
// case-sensitive names) give that preset, any other name or null an empty
// kernel.
filter_kernel* create_kernel(const char* name);
// Fills `kernel` with a copy of the first width * height (8 bits) weights;
// nothing for a null kernel or weights. A weight array held before is not
// released; with a count of 0 no array is made.
void init_kernel(filter_kernel* kernel, std::uint8_t width, std::uint8_t height, float factor,
                 float bias, const float* weights);
// Frees the kernel and its weights and nulls the pointer; null is left alone.
void discard_kernel(filter_kernel*& kernel);

// Each byte of every channel (alpha too) becomes the kernel's weighted sum of
// its neighbourhood, the image wrapping round at its edges, times the factor
// plus the bias, limited to 0 .. 255 and truncated. Depth 3 or more; null or
// 0 for an image without pixels or an empty kernel, or one whose width *
// height is over 255. The in-place form does not call uncache.
Fl_RGB_Image* apply_kernel(const Fl_RGB_Image* image, const filter_kernel* kernel);
int apply_kernel_inplace(Fl_RGB_Image* image, const filter_kernel* kernel);

// Box average of a packed w x h x d buffer (only read) over windows of
// size x size pixels (2 * (size / 2) + 1 wide, divided by size * size, at
// most 255); the band of size / 2 pixels along the edges is the source's own.
// On success `out` gets a new w * h * d buffer the caller deletes with
// delete[] and 1 is returned; 0, `out` untouched, for null pixels, w or h of
// 0, d below 3, size below 2 or more than 2^32 - 1 bytes.
int box_average(unsigned char*& out, const unsigned char* pixels, unsigned w, unsigned h,
                unsigned d, unsigned size);

// Adds strength / 8 times the difference of the 5 x 5 and 9 x 9 box averages
// to each byte inside the margin (reflecting negatives, at most 255); pixels
// in the margin or within 4 of an edge keep their value. Depth 3 or more;
// null or 0 for an image without pixels. The in-place form calls uncache.
Fl_RGB_Image* enhance_detail(const Fl_RGB_Image* image, unsigned strength, unsigned margin);
int enhance_detail_inplace(Fl_RGB_Image* image, unsigned strength, unsigned margin);

// Mirrors top to bottom (vertical) or left to right (horizontal). Any depth;
// null or 0 for an image without pixels. The in-place forms call uncache.
Fl_RGB_Image* flip_vertical(const Fl_RGB_Image* image);
int flip_vertical_inplace(Fl_RGB_Image* image);
Fl_RGB_Image* flip_horizontal(const Fl_RGB_Image* image);
int flip_horizontal_inplace(Fl_RGB_Image* image);

// A new image turned a quarter clockwise (h x w), half a turn (w x h) or a
// quarter counter-clockwise (h x w). Any depth; null for an image without
// pixels.
Fl_RGB_Image* rotate_90(const Fl_RGB_Image* image);
Fl_RGB_Image* rotate_180(const Fl_RGB_Image* image);
Fl_RGB_Image* rotate_270(const Fl_RGB_Image* image);

// A new image turned counter-clockwise by `angle` degrees about the centre,
// bilinear, on the canvas that bounds the turned image; what the source does
// not cover is 0 in every channel. Depth 3 or more, any size including 0;
// null for a null image or array, an angle that is not finite, or a canvas
// whose side passes INT_MAX or whose bytes pass 2^32 - 1.
Fl_RGB_Image* rotate_free(const Fl_RGB_Image* image, float angle);

// A new cw x ch copy of the rectangle whose top-left pixel is (x, y); a
// rectangle of width or height 0 gives an image of that empty size. Any
// depth; null for an image without a pixel array or a rectangle reaching
// outside the image.
Fl_RGB_Image* crop(const Fl_RGB_Image* image, unsigned x, unsigned y, unsigned cw, unsigned ch);

// Draws an anti-aliased line from (x1, y1) up to, not including, (x2, y2)
// into an RGB or RGBA image; pixels outside the image are skipped. The colour
// word holds the opacity in bits 0-7 and the values for bytes 0, 1 and 2 of
// each pixel in bits 8-15, 16-23 and 24-31. Alpha bytes are never changed.
// Reports nothing and does not call uncache: the caller calls it if the
// image may already have been drawn.
void draw_line(Fl_RGB_Image* image, int x1, int y1, int x2, int y2, std::uint32_t colour);

// Decodes a BMP file held in memory (`size` bytes, only read): core and info
// headers, 1, 4, 8, 16, 24 and 32 bits per pixel, RLE8 and RLE4, top-down and
// bottom-up rows, and the AND mask of icon-style bitmaps. Depth 3, or 4 for
// 32-bit files and masked ones. Null for anything it cannot decode; every
// read stays inside the buffer.
Fl_RGB_Image* load_bmp(const unsigned char* data, unsigned size);

}  // namespace rgbtools
