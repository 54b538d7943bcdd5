#include "app/picture_limits.h"

#include <cstdlib>

#include "app/wmain.h"

namespace {

std::uint32_t be16(const unsigned char* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

std::uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }

std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[1]) << 8 | p[0]; }

std::int64_t le_i32(const unsigned char* p) { return std::int32_t(le16(p + 2) << 16 | le16(p)); }

bool starts_frame(unsigned marker) {
  // SOF0 .. SOF15, less the three markers that share their range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the frame header. Like the decoder, bytes
// between segments that are not a marker are passed over.
std::optional<std::uint64_t> jpeg_pixels(const unsigned char* b, std::uint64_t n) {
  std::uint64_t at = 2;
  for (;;) {
    while (at < n && b[at] != 0xFF) ++at;
    while (at < n && b[at] == 0xFF) ++at;
    if (at >= n) return std::nullopt;
    const unsigned marker = b[at++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // scan or end before a frame
    if (n - at < 2) return std::nullopt;
    const std::uint32_t length = be16(b + at);
    if (starts_frame(marker)) {
      if (n - at < 7) return std::nullopt;
      return std::uint64_t(be16(b + at + 3)) * be16(b + at + 5);
    }
    if (length < 2) return std::nullopt;
    at += length;
  }
}

std::optional<std::uint64_t> png_pixels(const unsigned char* b, std::uint64_t n) {
  if (n < 24 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  return std::uint64_t(be32(b + 16)) * be32(b + 20);
}

// Icon-style bitmaps store twice their height; counting it in full only
// errs towards refusing.
std::optional<std::uint64_t> bmp_pixels(const unsigned char* b, std::uint64_t n) {
  if (n < 26) return std::nullopt;
  // Headers shorter than the 40-byte info header are read as core headers.
  if (le_i32(b + 14) < 40) return std::uint64_t(le16(b + 18)) * le16(b + 20);
  return std::uint64_t(std::llabs(le_i32(b + 18))) * std::uint64_t(std::llabs(le_i32(b + 22)));
}

}  // namespace

std::optional<std::uint64_t> declared_pixels(int kind, const unsigned char* bytes,
                                             std::uint64_t length) {
  if (!bytes) return std::nullopt;
  if (kind == file_kind_jpeg) return jpeg_pixels(bytes, length);
  if (kind == file_kind_png) return png_pixels(bytes, length);
  if (kind == file_kind_bmp) return bmp_pixels(bytes, length);
  return std::nullopt;
}
