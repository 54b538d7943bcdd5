#pragma once
// rgbtools: free functions over RGB (depth 3) and RGBA (depth 4) images, the
// widget toolkit's Fl_RGB_Image with packed rows (pixel (x, y) begins at byte
// (y * w + x) * d; the line size is never consulted).
//
// Operations that make an image only read their source and return a new image
// owned by the caller, or null when they reject their input; hold it in an
// ImageHandle, or release it with rgbtools::discard_image. In-place operations return 1 when they
// changed the pixels and 0 when they rejected the input, and call the image's uncache() after
// changing them, unless their line says otherwise. A rejected call changes nothing and leaves
// nothing allocated. Pixel loops run on all cores; their results never depend on the number of
// threads.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "resize/filter_numbers.h"

class Fl_RGB_Image;

namespace rgbtools {

// Releases an image of either kind (owning its array or not) and nulls the
// pointer; a null pointer is left alone. Images the resampling engine
// returns are released here too.
void discard_image(Fl_RGB_Image*& image);

struct ImageDiscarder {
  void operator()(Fl_RGB_Image* image) const { discard_image(image); }
};

// An owning handle for the images these functions return. The toolkit's
// images made here do not own their pixel arrays, so `delete img` leaks the
// whole array: hold results in an ImageHandle, or call discard_image.
using ImageHandle = std::unique_ptr<Fl_RGB_Image, ImageDiscarder>;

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

}  // namespace rgbtools

class Fl_Widget;
class Fl_Window;

namespace rgbtools {

// Window snapshots: RGB (depth 3) images of what the widget toolkit draws.
// They draw and read through the toolkit, so they run on its thread only.
// The pixels under a widget (its own x, y, w, h) read back from the surface
// being drawn: call it while the widget's window is drawn. A null widget
// means the first window's own area, from (0, 0). Null without a window or
// for an empty widget.
Fl_RGB_Image* snapshot_widget(Fl_Widget* widget);
// The whole window drawn off screen (a hidden one is shown for the drawing
// and hidden again); the display is current again afterwards. Null for a
// null or empty window. The image owns its array; discard_image releases it.
Fl_RGB_Image* snapshot_window(Fl_Window* window);
// snapshot_window blurred as blur does it, with the same factor rule.
Fl_RGB_Image* snapshot_window_blurred(Fl_Window* window, unsigned factor);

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
// line_colour packs that word for an RGB pixel: 0xBBGGRRAA.
constexpr std::uint32_t line_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                    std::uint8_t opacity) {
  return std::uint32_t(blue) << 24 | std::uint32_t(green) << 16 | std::uint32_t(red) << 8 | opacity;
}
void draw_line(Fl_RGB_Image* image, int x1, int y1, int x2, int y2, std::uint32_t colour);

// Blending and subtracting: `overlay` (RGB, or RGBA whose alpha weighs each
// pixel; other depths and an overlay without pixels draw nothing) goes with
// its top-left pixel at (x, y) onto W x H packed pixels of D bytes (3 or 4;
// other values draw nothing), clipped to them on every side. A pixel's
// weight v is a * (1/255 * opacity) for alpha a, or (1/255 * opacity) * 255
// for RGB; over mode makes each of bytes 0..2 d * (1 - v) + s * v, subtract
// mode d * (1 - v) - s * v, in single precision, kept in 0..255 and
// truncated. Pixels whose weight is not above 0 are left alone; byte 3 is
// never written. Opacity belongs in 0..1 and is not limited. An overlay
// sharing the target's memory is drawn in one pass in row order, reading
// what it already wrote. The buffer forms trust the caller that `buffer`
// holds W * H * D bytes and do nothing for a null buffer or overlay; they
// report nothing.
void blend_onto_buffer(unsigned char* buffer, int W, int H, int D, const Fl_RGB_Image* overlay,
                       int x, int y, float opacity);
void subtract_onto_buffer(unsigned char* buffer, int W, int H, int D, const Fl_RGB_Image* overlay,
                          int x, int y, float opacity);
// The same in place on an image of depth 3 or 4 (others are left alone).
// 1 when both pointers are non-null, and then uncache is called even when
// nothing was drawn; 0 otherwise.
int blend_onto_image(Fl_RGB_Image* image, const Fl_RGB_Image* overlay, int x, int y, float opacity);
int subtract_onto_image(Fl_RGB_Image* image, const Fl_RGB_Image* overlay, int x, int y,
                        float opacity);

// Where merge_images puts its two images; opacities are limited to 0..1.
struct merge_placement {
  std::int32_t first_x, first_y;    // top-left pixel of the first image on the canvas
  std::int32_t second_x, second_y;  // top-left pixel of the second image
  float first_opacity, second_opacity;
  // Non-zero: the canvas is max(widths) - min(first_x, second_x) wide and
  // max(heights) - min(first_y, second_y) high; zero: the first image's size.
  std::uint8_t grow_canvas;
};

// Merges: a new RGBA canvas (the caller owns it), all bytes 0 to begin with,
// onto which the blending above draws in over mode the first image, then the
// second. Every canvas pixel that a drawing gave a weight above 0 gets alpha
// 255, all others keep alpha 0, so the result shows exactly what was drawn.
// Without a placement both images sit at (0, 0) with opacity 1 on a canvas of
// the first image's size. Null for a null image or a canvas side of 0 or less
// (or one whose byte count does not fit 32 bits).
Fl_RGB_Image* merge_images(const Fl_RGB_Image* first, const Fl_RGB_Image* second,
                           const merge_placement* placement);
// A new RGBA canvas of the first image's size holding the first image drawn
// at (0, 0) with opacity 1, then the second subtracted at (x, y) with
// `opacity`; alpha as in merge_images (a subtracted pixel counts as drawn).
// Null for a null image or a first image of no size.
Fl_RGB_Image* subtract_merge(const Fl_RGB_Image* first, const Fl_RGB_Image* second, int x, int y,
                             float opacity);

// Fills the polygon through `count` vertices (2 * count ints, x then y; the
// last joins the first) by the even-odd rule, opaque, into an image of depth 3
// or more; only pixels inside the image change, alpha bytes never. The colour
// word is read as draw_line's (line_colour packs it): bits 8-15, 16-23 and
// 24-31 give bytes 0, 1 and 2; bits 0-7 are ignored. For every row with crossings, one line goes to
// standard output: the crossings sorted by integer part (equal integer parts
// in vertex order), each as printf's "%.2f, ", then a newline. Does nothing
// and writes nothing for a null image or vertex array, an image without
// pixels or of depth below 3, or count below 3; otherwise calls uncache.
// Runs on the calling thread, rows in order.
void fill_polygon(Fl_RGB_Image* image, const int* vertices, unsigned count, std::uint32_t colour);

// The most pixels (width x height) a decoder here takes unless its caller
// says otherwise: the size above which Pillow refuses a picture as a
// decompression bomb (716 MB as RGBA). A few bytes can declare a picture of
// gigabytes; a larger declared size is refused before anything is allocated.
constexpr std::uint64_t default_max_pixels = 178'956'970;
// A pixel limit that refuses nothing, for callers that trust their files.
constexpr std::uint64_t no_pixel_limit = UINT64_MAX;

// Decodes a BMP file held in memory (`size` bytes, only read): core and info
// headers, 1, 4, 8, 16, 24 and 32 bits per pixel, RLE8 and RLE4, top-down and
// bottom-up rows, and the AND mask of icon-style bitmaps. Depth 3, or 4 for
// 32-bit files and masked ones. Null for anything it cannot decode, for a
// picture of more than `max_pixels` pixels, and for one whose w * h * depth
// bytes exceed Fl_RGB_Image::max_size(), as the toolkit's own decoders do
// (both checked before anything is allocated); every read stays inside the
// buffer.
Fl_RGB_Image* load_bmp(const unsigned char* data, unsigned size,
                       std::uint64_t max_pixels = default_max_pixels);

// A new w x h image of depth d (3 or 4) with every pixel set from `colour`,
// whose bits 0-7, 8-15, 16-23 and 24-31 become bytes 0 (red), 1 (green),
// 2 (blue) and, for depth 4, 3 (alpha); null for w or h of 0, another depth
// or a byte count past 32 bits. solid_colour packs that word: 0xAABBGGRR.
constexpr std::uint32_t solid_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                     std::uint8_t alpha) {
  return std::uint32_t(alpha) << 24 | std::uint32_t(blue) << 16 | std::uint32_t(green) << 8 | red;
}
Fl_RGB_Image* make_solid_image(unsigned w, unsigned h, unsigned d, std::uint32_t colour);

// New w x h two-colour gradients, from `top` in row 0 toward `bottom` (or
// from `left` in column 0 toward `right`); the last of n lines still carries
// about 1/n of the first colour. Colour words hold red in bits 24-31, green
// 16-23, blue 8-15 and alpha 0-7; the image has depth 4 when both alphas are
// non-zero, else 3. A non-zero `dither` on an image at least 256 rows high
// lowers each pixel's channels by up to 12, drawing one rand() value per
// pixel in filling order on the calling thread (rand() is never seeded here).
// A side of 0 gives an image without pixels; null only when
// max(w, 1) x max(h, 1) x depth bytes pass 32 bits. gradient_colour packs
// their words: 0xRRGGBBAA.
constexpr std::uint32_t gradient_colour(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                        std::uint8_t alpha) {
  return std::uint32_t(red) << 24 | std::uint32_t(green) << 16 | std::uint32_t(blue) << 8 | alpha;
}
Fl_RGB_Image* make_vertical_gradient(unsigned w, unsigned h, std::uint32_t top,
                                     std::uint32_t bottom, unsigned char dither);
Fl_RGB_Image* make_horizontal_gradient(unsigned w, unsigned h, std::uint32_t left,
                                       std::uint32_t right, unsigned char dither);

// Alpha maps: w x h bytes in pixel order, made with new[] and freed by the
// caller with delete[]. Factors are limited to 0..1; a factor that is not a
// number counts as 1 and so scales nothing.

// Sets `out` to a new map of trunc(alpha x factor), or for depth 3 of
// trunc((red + green + blue) / 3 x factor), and returns w x h; returns 0 and
// leaves `out` alone for a null image, one without pixels or a depth other
// than 3 or 4.
unsigned make_alpha_map(unsigned char*& out, const Fl_RGB_Image* image, float factor);
// Sets `out` to a new w x h map holding `level` in every byte and returns
// w x h (a count of 0 still gives an array to free); returns 0 and leaves
// `out` alone when w x h passes 32 bits.
unsigned make_flat_alpha_map(unsigned char*& out, unsigned w, unsigned h, unsigned char level);

// A new RGBA image of the image's size and colours (alpha 255 for depth 3)
// with every alpha scaled by `factor`; null for a null image, one without
// pixels, a depth other than 3 or 4, or an RGBA copy past 32 bits.
Fl_RGB_Image* with_opacity(const Fl_RGB_Image* image, float factor);
// The same copy with alpha byte i taken from `map` when it is non-null and
// `count` equals w x h, else the image's own alpha; same rejections.
Fl_RGB_Image* with_alpha_map(const Fl_RGB_Image* image, const unsigned char* map, int count);
// Scales depth 4's alpha, or depth 3's red, green and blue, by `factor`.
// Leaves other images alone, reports nothing and does not call uncache.
void opacity_inplace(Fl_RGB_Image* image, float factor);

}  // namespace rgbtools
