// libFuzzer target for the JPEG header readers of imageio (built and run
// beside the BMP decoder's by scripts/fuzz.sh): the Exif orientation
// reader must give an orientation of 1 to 8, and the declared-size reader a
// size or nothing, for any input, without reading outside it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "imageio/exif_orientation.h"
#include "imageio/picture_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int orientation = imageio::exif_orientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();
  const auto pixels = imageio::declared_pixels(imageio::FileKind::jpeg, data, size);
  if (pixels && *pixels > std::uint64_t(65535) * 65535) std::abort();
  return 0;
}
