#include "imageio/picture_limits.h"

#include <cstddef>

#include "imageio/jpeg_segments.h"
#include "rgbtools/bmp_format.h"

namespace imageio {

namespace {

std::uint32_t be16(const unsigned char* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

std::uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }

bool starts_frame(unsigned marker) {
  // SOF0 .. SOF15, less the three markers that share their range.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Precision (1 byte), then height and width (2 bytes each).
constexpr std::size_t frame_height_at = 1, frame_width_at = 3, frame_sizes_end = 5;

std::optional<std::uint64_t> jpeg_pixels(const unsigned char* b, std::size_t n) {
  JpegSegments segments(b, n, JpegWalk::like_decoder);
  while (const std::optional<JpegSegment> s = segments.next()) {
    if (!starts_frame(s->marker)) continue;
    if (s->size < frame_sizes_end) return std::nullopt;
    return std::uint64_t(be16(s->body + frame_height_at)) * be16(s->body + frame_width_at);
  }
  return std::nullopt;
}

// The signature, then the header chunk's length and type, then its width
// and height.
constexpr std::size_t png_type_at = 12, png_width_at = 16, png_height_at = 20, png_sizes_end = 24;

std::optional<std::uint64_t> png_pixels(const unsigned char* b, std::size_t n) {
  if (n < png_sizes_end || b[png_type_at] != 'I' || b[png_type_at + 1] != 'H' ||
      b[png_type_at + 2] != 'D' || b[png_type_at + 3] != 'R')
    return std::nullopt;
  return std::uint64_t(be32(b + png_width_at)) * be32(b + png_height_at);
}

// Icon-style bitmaps store twice their height; counting it in full only
// errs towards refusing.
std::optional<std::uint64_t> bmp_pixels(const unsigned char* b, std::size_t n) {
  rgbtools::ByteCursor in(b, n);
  rgbtools::BmpLayout layout;
  if (!rgbtools::read_bmp_layout(in, layout)) return std::nullopt;
  return std::uint64_t(layout.width) * layout.declared_height;
}

}  // namespace

std::optional<std::uint64_t> declared_pixels(FileKind kind, const unsigned char* bytes,
                                             std::size_t length) {
  if (!bytes) return std::nullopt;
  switch (kind) {
    case FileKind::jpeg: return jpeg_pixels(bytes, length);
    case FileKind::png: return png_pixels(bytes, length);
    case FileKind::bmp: return bmp_pixels(bytes, length);
  }
  return std::nullopt;
}

}  // namespace imageio
