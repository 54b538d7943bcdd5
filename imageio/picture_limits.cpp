#include "imageio/picture_limits.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "imageio/decode_heif.h"
#include "imageio/jpeg_segments.h"
#include "imageio/tiff_structure.h"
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

std::uint32_t le16(const unsigned char* p) { return std::uint32_t(p[1]) << 8 | p[0]; }

std::uint32_t le24(const unsigned char* p) { return std::uint32_t(p[2]) << 16 | le16(p); }

std::uint32_t le32(const unsigned char* p) { return std::uint32_t(p[3]) << 24 | le24(p); }

// The RIFF header, then the first chunk's type and length, then its data.
constexpr std::size_t webp_chunk_at = 12, webp_data_at = 20;
// An extended file's canvas: flags and 3 reserved bytes, then width - 1 and
// height - 1 in 3 bytes each.
constexpr std::size_t vp8x_width_at = webp_data_at + 4, vp8x_height_at = webp_data_at + 7;
// A lossy key frame: a 3-byte tag, the start code, then 14-bit width and
// height, each with 2 bits of scale above.
constexpr std::size_t vp8_start_code_at = webp_data_at + 3, vp8_width_at = webp_data_at + 6,
                      vp8_height_at = webp_data_at + 8;
constexpr unsigned char vp8_start_code[] = {0x9D, 0x01, 0x2A};
// A lossless stream: its signature byte, then width - 1 and height - 1 in
// 14 bits each.
constexpr std::size_t vp8l_signature_at = webp_data_at, vp8l_sizes_at = webp_data_at + 1;
constexpr unsigned char vp8l_signature = 0x2F;
constexpr std::uint32_t fourteen_bits = 0x3FFF;
constexpr std::size_t webp_sizes_end = webp_data_at + 10;

std::optional<std::uint64_t> webp_pixels(const unsigned char* b, std::size_t n) {
  if (n < webp_sizes_end) return std::nullopt;
  const unsigned char* chunk = b + webp_chunk_at;
  if (std::memcmp(chunk, "VP8X", 4) == 0)
    return (std::uint64_t(le24(b + vp8x_width_at)) + 1) * (le24(b + vp8x_height_at) + 1);
  if (std::memcmp(chunk, "VP8 ", 4) == 0) {
    if (std::memcmp(b + vp8_start_code_at, vp8_start_code, sizeof vp8_start_code) != 0)
      return std::nullopt;
    return std::uint64_t(le16(b + vp8_width_at) & fourteen_bits) *
           (le16(b + vp8_height_at) & fourteen_bits);
  }
  if (std::memcmp(chunk, "VP8L", 4) == 0) {
    if (b[vp8l_signature_at] != vp8l_signature) return std::nullopt;
    const std::uint32_t sizes = le32(b + vp8l_sizes_at);
    return (std::uint64_t(sizes & fourteen_bits) + 1) * ((sizes >> 14 & fourteen_bits) + 1);
  }
  return std::nullopt;
}

constexpr std::size_t gif_signature_size = 6;
constexpr unsigned gif_has_colour_table = 0x80, gif_colour_table_bits = 0x07;
constexpr std::uint8_t gif_extension = 0x21, gif_image = 0x2C;

// The logical screen, grown to hold the first frame as the decoder grows it.
std::optional<std::uint64_t> gif_pixels(const unsigned char* b, std::size_t n) {
  rgbtools::ByteCursor in(b, n);
  in.skip(gif_signature_size);
  const unsigned screen_w = in.le_u16(), screen_h = in.le_u16();
  const unsigned flags = in.u8();
  in.skip(2);  // background colour and aspect ratio
  if (flags & gif_has_colour_table) in.skip(3u << ((flags & gif_colour_table_bits) + 1));
  while (!in.failed()) {
    const std::uint8_t block = in.u8();
    if (block == gif_extension) {
      in.skip(1);  // its label
      for (std::uint8_t length = in.u8(); length != 0 && !in.failed(); length = in.u8())
        in.skip(length);
    } else if (block == gif_image) {
      const unsigned left = in.le_u16(), top = in.le_u16(), w = in.le_u16(), h = in.le_u16();
      if (in.failed()) return std::nullopt;
      return std::uint64_t(std::max(screen_w, left + w)) * std::max(screen_h, top + h);
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

constexpr std::uint16_t tiff_width_tag = 256, tiff_length_tag = 257;

std::optional<std::uint64_t> tiff_pixels(const unsigned char* b, std::size_t n) {
  const auto w = tiff_first_directory_number(b, n, tiff_width_tag, TiffNumber::short_or_long);
  const auto h = tiff_first_directory_number(b, n, tiff_length_tag, TiffNumber::short_or_long);
  if (!w || !h) return std::nullopt;
  return std::uint64_t(*w) * *h;
}

}  // namespace

std::optional<std::uint64_t> declared_pixels(FileKind kind, const unsigned char* bytes,
                                             std::size_t length) {
  if (!bytes) return std::nullopt;
  switch (kind) {
    case FileKind::jpeg: return jpeg_pixels(bytes, length);
    case FileKind::png: return png_pixels(bytes, length);
    case FileKind::bmp: return bmp_pixels(bytes, length);
    case FileKind::webp: return webp_pixels(bytes, length);
    case FileKind::gif: return gif_pixels(bytes, length);
    case FileKind::tiff: return tiff_pixels(bytes, length);
    case FileKind::heif: return heif_declared_pixels(bytes, length);
  }
  return std::nullopt;
}

}  // namespace imageio
