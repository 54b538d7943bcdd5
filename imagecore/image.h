#pragma once
// An image's whole life in one place: its checked shape, its pixels, making
// one on a new array, copying it, and releasing it.
//
// Images are the widget toolkit's Fl_RGB_Image with packed rows: pixel (x, y)
// begins at byte (y * w + x) * d and the line size is never consulted. Images
// made here do not own their arrays (alloc_array is 0); images the widget
// toolkit makes (its copies, decoders and surfaces) do. release_image frees
// both kinds, so it is the one way to let an image go.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class Fl_RGB_Image;

namespace imagecore {

// Largest byte count an image may have: sizes are 32-bit throughout.
constexpr std::uint64_t max_image_bytes = 0xFFFFFFFFull;

// w * h * d as a byte count, or 0 when it is zero or does not fit 32 bits.
std::size_t image_bytes(std::uint64_t w, std::uint64_t h, std::uint64_t d);

struct ImageShape {
  unsigned w, h, d;
  std::size_t bytes;  // w * h * d, at most max_image_bytes
};

// The shape of an image that has pixels (bytes is never 0); nullopt for a
// null image, a null pixel array, a width, height or depth that is not
// positive, or a byte count that does not fit 32 bits.
std::optional<ImageShape> shape_of(const Fl_RGB_Image* img);

// The same, but a width or height of 0 is allowed (bytes is then 0), for
// the operations that turn or cut even an empty image.
std::optional<ImageShape> shape_of_any_size(const Fl_RGB_Image* img);

// Start of an image's pixel array; writable only through a writable image.
const unsigned char* pixels(const Fl_RGB_Image* img);
unsigned char* pixels(Fl_RGB_Image* img);

// Frees an image, with its array whether or not it owns it, and nulls the
// pointer. A null pointer is left alone.
void release_image(Fl_RGB_Image*& img);

struct ImageReleaser {
  void operator()(Fl_RGB_Image* img) const { release_image(img); }
};

// An owning handle for an image of either kind.
using ImagePtr = std::unique_ptr<Fl_RGB_Image, ImageReleaser>;

// A pixel array held until an image takes it, so that no failure between
// allocating it and wrapping it can leak it.
using PixelArray = std::unique_ptr<unsigned char[]>;

// New uninitialised storage for `bytes` bytes; large arrays are backed by
// huge pages where the system offers them.
PixelArray new_pixels(std::size_t bytes);

// A new w x h x d image on `array` (at least w * h * d bytes), which it takes
// over; the image does not own the array, so release it with release_image.
// A width or height of 0 gives an image without pixels. w and h are at most
// INT_MAX, as any image whose byte count fits 32 bits and depth is 3 or 4.
Fl_RGB_Image* wrap_array(PixelArray array, unsigned w, unsigned h, unsigned d);

// A packed copy of an image in a new image that owns its array, as the
// widget toolkit's own copy makes it: rows are read ld() bytes apart when the
// image has a line size of its own. Null for an image without pixels, a
// line size that is negative or shorter than a row, or a byte count that
// does not fit 32 bits.
Fl_RGB_Image* owning_copy(const Fl_RGB_Image* img);

}  // namespace imagecore
