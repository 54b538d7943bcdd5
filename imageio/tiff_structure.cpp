/*
 * Finds one tag's number in the first directory of a classic TIFF structure. The header gives the
 * byte order, the magic 42 and the directory's offset. The directory is a 2-byte entry count, then
 * entries of 12 bytes each. Every entry is bounds-checked with has() before it is read.
 */
#include "imageio/tiff_structure.h"

namespace imageio {

namespace {

constexpr std::uint16_t tiff_magic = 42;
constexpr std::uint16_t type_short = 3;
constexpr std::uint16_t type_long = 4;
constexpr std::size_t tiff_header_size = 8;
constexpr std::size_t ifd_entry_size = 12;

class Tiff {
 public:
  Tiff(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  // Reads the byte order; false when it is neither "II" nor "MM".
  bool read_byte_order() {
    if (!data_ || size_ < tiff_header_size || data_[0] != data_[1]) return false;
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

}  // namespace

std::optional<std::uint32_t> tiff_first_directory_number(const unsigned char* data,
                                                         std::size_t size, std::uint16_t tag,
                                                         TiffNumber allowed) {
  Tiff tiff(data, size);
  // read_byte_order has already required the 8-byte header, so the magic at byte 2 and the offset
  // at byte 4 are read without has().
  if (!tiff.read_byte_order() || tiff.u16(2) != tiff_magic) return std::nullopt;
  const std::uint64_t directory = tiff.u32(4);
  if (!tiff.has(directory, 2)) return std::nullopt;
  const unsigned entries = tiff.u16(directory);
  for (unsigned i = 0; i < entries; ++i) {
    // With at most 65535 entries past a 32-bit offset, this 64-bit sum cannot overflow. For
    // example, a directory at 8 puts entry 1 at 8 + 2 + 12 = 22.
    const std::uint64_t entry = directory + 2 + std::uint64_t(i) * ifd_entry_size;
    if (!tiff.has(entry, ifd_entry_size)) return std::nullopt;
    if (tiff.u16(entry) != tag) continue;
    // One number, held at the start of the value field.
    const std::uint16_t type = tiff.u16(entry + 2);
    // Only the first entry with the tag decides: a count other than 1 or a disallowed type gives
    // nullopt rather than a further search.
    if (tiff.u32(entry + 4) != 1) return std::nullopt;
    if (type == type_short) return tiff.u16(entry + 8);
    if (type == type_long && allowed == TiffNumber::short_or_long) return tiff.u32(entry + 8);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace imageio
