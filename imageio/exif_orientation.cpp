// The first directory of the TIFF structure inside an Exif segment. Every
// read is checked against the segment's bounds, which the segment walker
// has checked against the file's.

#include "imageio/exif_orientation.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "imageio/jpeg_segments.h"

namespace imageio {

namespace {

constexpr unsigned char app1 = 0xE1;

constexpr unsigned char exif_header[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t tiff_magic = 42;
constexpr std::uint16_t orientation_tag = 0x0112;
constexpr std::uint16_t type_short = 3;
constexpr std::size_t tiff_header_size = 8;
constexpr std::size_t ifd_entry_size = 12;
constexpr int last_orientation = 8;

// The TIFF structure of an Exif segment, in its own byte order.
class Tiff {
 public:
  Tiff(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  // Reads the byte order; false when it is neither "II" nor "MM".
  bool read_byte_order() {
    if (size_ < tiff_header_size || data_[0] != data_[1]) return false;
    little_ = data_[0] == 'I';
    return little_ || data_[0] == 'M';
  }
  // Whether [at, at + n) lies inside the structure.
  bool has(std::uint64_t at, std::uint64_t n) const { return at <= size_ && n <= size_ - at; }
  // Reads at checked positions only.
  std::uint16_t u16(std::uint64_t at) const {
    const unsigned char* p = data_ + at;
    return std::uint16_t(little_ ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
  }
  std::uint32_t u32(std::uint64_t at) const {
    const std::uint32_t a = u16(at), b = u16(at + 2);
    return little_ ? a | b << 16 : a << 16 | b;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  bool little_ = true;
};

int orientation_in_tiff(const unsigned char* data, std::size_t size) {
  Tiff tiff(data, size);
  if (!tiff.read_byte_order() || tiff.u16(2) != tiff_magic) return exif_upright;
  const std::uint64_t directory = tiff.u32(4);
  if (!tiff.has(directory, 2)) return exif_upright;
  const unsigned entries = tiff.u16(directory);
  for (unsigned i = 0; i < entries; ++i) {
    const std::uint64_t entry = directory + 2 + std::uint64_t(i) * ifd_entry_size;
    if (!tiff.has(entry, ifd_entry_size)) return exif_upright;
    if (tiff.u16(entry) != orientation_tag) continue;
    // One SHORT, held in the first two bytes of the value field.
    if (tiff.u16(entry + 2) != type_short || tiff.u32(entry + 4) != 1) return exif_upright;
    const int value = tiff.u16(entry + 8);
    return value >= exif_upright && value <= last_orientation ? value : exif_upright;
  }
  return exif_upright;
}

}  // namespace

int exif_orientation(const unsigned char* jpeg, std::size_t size) {
  JpegSegments segments(jpeg, size, JpegWalk::whole_segments);
  while (const std::optional<JpegSegment> s = segments.next()) {
    if (s->marker == app1 && s->size >= sizeof exif_header &&
        std::memcmp(s->body, exif_header, sizeof exif_header) == 0)
      return orientation_in_tiff(s->body + sizeof exif_header, s->size - sizeof exif_header);
  }
  return exif_upright;
}

}  // namespace imageio
