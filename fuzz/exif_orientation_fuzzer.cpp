// libFuzzer target for the Exif orientation reader of the JPEG intake (built
// and run beside the BMP decoder's by scripts/fuzz_bmp.sh). Any input must
// give an orientation of 1 to 8 without reading outside it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int orientation = exif_orientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();
  return 0;
}
