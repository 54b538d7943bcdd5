// Uncompressed BMP rows, and the AND mask that may follow them.

#include "imagecore/parallel.h"
#include "rgbtools/bmp_format.h"

namespace rgbtools {

namespace {

std::uint64_t padded(std::uint64_t bytes) { return (bytes + 3) & ~std::uint64_t(3); }

// Stored bytes of one pixel row.
std::uint64_t row_bytes(const BmpLayout& l) {
  const std::uint64_t w = l.width;
  switch (l.bpp) {
    case 1: return padded((w + 7) / 8);
    case 4: return l.compression == bmp_uncompressed ? padded((w + 1) / 2) : (w + 1) / 2;
    case 8: return l.compression == bmp_uncompressed ? padded(w) : w;
    case 16: return padded(w * 2);
    case 24: return padded(w * 3);
    default: return w * 4;
  }
}

std::uint64_t mask_row_bytes(const BmpLayout& l) {
  return padded((std::uint64_t(l.width) + 7) / 8);
}

void decode_row(const BmpLayout& l, const unsigned char* s, unsigned char* o) {
  const unsigned d = l.depth;
  const std::uint32_t w = l.width;
  switch (l.bpp) {
    case 1:
      for (std::uint32_t x = 0; x < w; ++x, o += d)
        put_colour(o, l.table[(s[x / 8] >> (7 - x % 8)) & 1]);
      break;
    case 4:
      for (std::uint32_t x = 0; x < w; ++x, o += d)
        put_colour(o, l.table[x % 2 ? s[x / 2] & 0x0F : s[x / 2] >> 4]);
      break;
    case 8:
      for (std::uint32_t x = 0; x < w; ++x, o += d) put_colour(o, l.table[s[x]]);
      break;
    case 16:
      for (std::uint32_t x = 0; x < w; ++x, o += d, s += 2) {
        const unsigned lo = s[0], hi = s[1];
        if (l.rgb565) {
          o[0] = hi & 0xF8;
          o[1] = ((hi << 5) | ((lo >> 3) & 0x1C)) & 0xFF;
        } else {
          o[0] = (hi << 1) & 0xF8;
          o[1] = ((hi << 6) | ((lo >> 2) & 0x38)) & 0xFF;
        }
        o[2] = (lo << 3) & 0xFF;
      }
      break;
    case 24:
      for (std::uint32_t x = 0; x < w; ++x, o += d, s += 3) {
        o[0] = s[2];
        o[1] = s[1];
        o[2] = s[0];
      }
      break;
    default:
      for (std::uint32_t x = 0; x < w; ++x, o += 4, s += 4) {
        o[0] = s[2];
        o[1] = s[1];
        o[2] = s[0];
        o[3] = s[3];
      }
      break;
  }
}

// Many writers leave the fourth byte of 32-bit rows without bit fields at 0
// instead of using it as alpha; when every one is 0 the picture is opaque.
// Rows of 32 bits have no padding, so the stored rows are one run of pixels.
bool alpha_unused(const BmpRows& stored, const BmpLayout& l) {
  if (l.bpp != 32 || l.compression != bmp_uncompressed || stored.mask) return false;
  const std::uint64_t bytes = std::uint64_t(l.width) * 4 * l.height;
  for (std::uint64_t i = 3; i < bytes; i += 4)
    if (stored.rows[i] != 0) return false;
  return true;
}

}  // namespace

bool locate_bmp_rows(ByteCursor& in, const BmpLayout& l, BmpRows& found) {
  in.seek(l.pixel_start);
  found.rows = in.take(row_bytes(l) * l.height);
  found.mask = l.has_mask ? in.take(mask_row_bytes(l) * l.height) : nullptr;
  return !in.failed();
}

void decode_bmp_rows(const BmpRows& stored, const BmpLayout& l, unsigned char* out) {
  const std::uint64_t stride = row_bytes(l);
  const std::uint64_t mask_stride = mask_row_bytes(l);
  const unsigned char* rows = stored.rows;
  const unsigned char* mask = stored.mask;
  const std::size_t out_stride = std::size_t(l.width) * l.depth;
  imagecore::parallel_for(l.height, [&](std::size_t r) {
    // Stored row r is output row r (top-down) or counted from the bottom.
    const std::size_t y = l.top_down ? r : l.height - 1 - r;
    decode_row(l, rows + r * stride, out + y * out_stride);
  });
  if (alpha_unused(stored, l)) {
    imagecore::parallel_for(l.height, [&](std::size_t y) {
      unsigned char* o = out + y * out_stride;
      for (std::uint32_t x = 0; x < l.width; ++x) o[std::size_t(x) * 4 + 3] = 255;
    });
  }
  if (mask) {
    imagecore::parallel_for(l.height, [&](std::size_t r) {
      const unsigned char* bits = mask + r * mask_stride;
      unsigned char* o = out + (l.height - 1 - r) * out_stride;
      for (std::uint32_t x = 0; x < l.width; ++x)
        o[std::size_t(x) * 4 + 3] = ((bits[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
    });
  }
}

}  // namespace rgbtools
