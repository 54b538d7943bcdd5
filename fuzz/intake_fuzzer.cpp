// libFuzzer target for the whole intake (built by scripts/fuzz.sh): bytes
// become the picture the program would show, through the kind told by the
// first bytes, the declared-size check, the JPEG (RGB and CMYK), PNG, BMP,
// WebP, GIF, TIFF and HEIF (HEIC and AVIF) decoders, the grey widening, the
// turns that Exif blocks, TIFF tags and HEIF transforms ask for, and the
// embedded profiles' readers and their conversion to sRGB. A picture limit of 64
// kilopixels keeps huge declared sizes cheap; every picture that decodes must
// have the shape the viewer takes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "imagecore/image.h"
#include "imageio/decode_image.h"
#include "imageio/file_kind.h"

namespace {
constexpr std::uint64_t fuzz_picture_pixels = 1 << 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<imageio::FileKind> kind = imageio::file_kind(data, size);
  if (!kind || size <= imageio::sniffed_bytes) return 0;
  imageio::ImageFile file{*kind, imagecore::new_pixels(size), size};
  std::memcpy(file.bytes.get(), data, size);
  const imagecore::ImagePtr img = imageio::decode_image(file, fuzz_picture_pixels);
  if (!img) return 0;
  const auto shape = imagecore::shape_of(img.get());
  if (!shape || (shape->d != 3 && shape->d != 4) ||
      std::uint64_t(shape->w) * shape->h > fuzz_picture_pixels)
    std::abort();
  return 0;
}
