// The orientation tag of an Exif block. The TIFF structure's reads are
// checked against the block's bounds, which the segment walker has checked
// against the file's.

#include "imageio/exif_orientation.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "imageio/jpeg_segments.h"
#include "imageio/tiff_structure.h"

namespace imageio {

namespace {

constexpr unsigned char app1 = 0xE1;

constexpr unsigned char exif_header[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t orientation_tag = 0x0112;
constexpr int last_orientation = 8;

}  // namespace

int exif_orientation(const unsigned char* jpeg, std::size_t size) {
  JpegSegments segments(jpeg, size, JpegWalk::whole_segments);
  while (const std::optional<JpegSegment> s = segments.next()) {
    if (s->marker == app1 && s->size >= sizeof exif_header &&
        std::memcmp(s->body, exif_header, sizeof exif_header) == 0)
      return exif_block_orientation(s->body + sizeof exif_header, s->size - sizeof exif_header);
  }
  return exif_upright;
}

int exif_block_orientation(const unsigned char* tiff, std::size_t size) {
  const std::optional<std::uint32_t> value =
      tiff_first_directory_number(tiff, size, orientation_tag, TiffNumber::short_only);
  return value && *value >= exif_upright && *value <= last_orientation ? int(*value) : exif_upright;
}

}  // namespace imageio
