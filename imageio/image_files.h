#pragma once
// Opening a picture file of any kind the decoders know, and saving an image
// as PNG or JPEG: what a program reaches for first.
//
// Not for several threads at once: decoding sets the toolkit's limit on a
// picture's bytes (Fl_RGB_Image::max_size, given back as it was before the
// call returns) and uses its cache of shared images.

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagecore/image.h"
#include "imageio/picture_limits.h"
#include "platform/wide_string.h"

class Fl_RGB_Image;

namespace imageio {

enum class OpenStatus {
  opened,
  cannot_read,    // missing, unreadable, not a regular file, or changed while read
  unknown_kind,   // none of the picture kinds known, or too short to be one
  too_large,      // more pixels than the limit, or a file longer than any picture within it
  broken_data,    // a known kind the decoder refuses
  out_of_memory,  // no memory for the file's bytes or the picture
};

struct OpenedImage {
  OpenStatus status;
  imagecore::ImagePtr image;  // RGB or RGBA, upright; null unless status is opened
};

// The picture in the file at `path`, decoded as the program decodes a dropped
// file (grey widened, a JPEG turned as its Exif orientation says), refused
// above `max_pixels` pixels (limits above max_picture_pixels count as it).
// Kinds are told from the file's first bytes, never from its name.
OpenedImage open_image(const platform::wide_string& path,
                       std::uint64_t max_pixels = max_picture_pixels);
// The same for a UTF-8 path (other bytes are taken as they are); a path
// holding a zero byte cannot be read.
OpenedImage open_image(const std::string& path, std::uint64_t max_pixels = max_picture_pixels);
// The same for a file's `size` bytes in memory, which are copied; null bytes
// are an empty file.
OpenedImage open_image(const unsigned char* bytes, std::size_t size,
                       std::uint64_t max_pixels = max_picture_pixels);

enum class SaveStatus {
  saved,
  cannot_write,  // the file could not be made, written or put in place (no memory included)
  bad_image,     // null, without pixels, a depth other than 1 to 4, a line size shorter
                 // than a row, or larger than the format holds
  bad_quality,   // a JPEG quality outside 1 to 100
};

// Saves an 8-bit PNG of the image: grey, grey and alpha, RGB or RGBA for
// depths 1 to 4. Rows are read ld() bytes apart when the image has a line
// size. The file is written under a temporary name in the same folder and
// renamed over `path`, so a failed save leaves what was there untouched; a
// symbolic link at `path` is replaced, not followed.
SaveStatus save_png(const Fl_RGB_Image* image, const platform::wide_string& path);
SaveStatus save_png(const Fl_RGB_Image* image, const std::string& path);

// The JPEG quality written when none is given: high enough that a photo
// shows no artefacts at its own size.
constexpr int default_jpeg_quality = 90;

// Saves a baseline JPEG (4:2:0 for colour) of the image at `quality` (1 to
// 100): grey for depths 1 and 2, colour for 3 and 4; alpha is dropped, as a
// JPEG holds none. Sides are at most 65500. Written as save_png writes.
SaveStatus save_jpeg(const Fl_RGB_Image* image, const platform::wide_string& path,
                     int quality = default_jpeg_quality);
SaveStatus save_jpeg(const Fl_RGB_Image* image, const std::string& path,
                     int quality = default_jpeg_quality);

// A short English description of a status, e.g. "not a picture kind known".
const char* describe(OpenStatus status);
const char* describe(SaveStatus status);

}  // namespace imageio
