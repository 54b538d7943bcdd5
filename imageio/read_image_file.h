#pragma once
// Reading a picture file whole, ready for its decoder.

#include <cstddef>
#include <optional>

#include "imagecore/image.h"
#include "imageio/file_kind.h"
#include "platform/wide_string.h"

namespace imageio {

struct ImageFile {
  FileKind kind;
  imagecore::PixelArray bytes;  // the whole file
  std::size_t length;           // the file's size, at most max_picture_file_bytes
};

// Reads the file at `path` whole; nullopt when it cannot be read, is not
// longer than sniffed_bytes, is none of the kinds, is longer than
// max_picture_file_bytes (then nothing past its first bytes is read) or
// shrinks while it is read. Throws std::bad_alloc when there is no memory
// for its bytes.
std::optional<ImageFile> read_image_file(const platform::wide_string& path);

}  // namespace imageio
