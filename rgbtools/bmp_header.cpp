#include <algorithm>
#include <cstdlib>

#include "imagecore/image.h"
#include "rgbtools/bmp_format.h"

namespace rgbtools {

namespace {

// Mask size in 32-bit unsigned arithmetic: the pixel rows and the mask rows
// of the stored (doubled) height, each padded to four bytes.
std::uint32_t mask_size(unsigned bpp, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t pixel_row = ((bpp / 8) * width + 3) & ~3u;
  const std::uint32_t mask_row = ((width + 7) / 8 + 3) & ~3u;
  return (pixel_row + mask_row) * height;
}

// Info headers of 52 bytes and more (those of 108 and 124 bytes among them)
// hold the bit-field masks themselves, the red one at file offset 54; a
// 40-byte header is followed by them.
constexpr std::int32_t masks_in_header_size = 52;
constexpr std::uint64_t red_mask_in_header_at = 54;
constexpr std::uint32_t bmp_bitfields = 3;
// The red mask of 5-6-5 pixels.
constexpr std::uint32_t red_mask_565 = 0xF800;

bool supported_depth(unsigned bpp) {
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

}  // namespace

bool read_bmp_layout(ByteCursor& in, BmpLayout& layout) {
  if (in.u8() != 'B' || in.u8() != 'M') return false;
  in.seek(bmp_pixel_offset_at);
  const std::int32_t pixel_offset = in.le_i32();
  const std::int32_t header_size = in.le_i32();

  std::int64_t width, height, stored_rows;
  std::uint32_t colours_used = 0, image_size = 0;
  if (header_size < bmp_info_header_size) {
    width = in.le_u16();
    height = in.le_u16();
    stored_rows = height;
    in.le_u16();  // planes
    layout.bpp = in.le_u16();
  } else {
    width = in.le_i32();
    const std::int32_t stored_height = in.le_i32();
    layout.top_down = stored_height < 0;
    height = std::llabs(std::int64_t(stored_height));
    stored_rows = height;
    in.le_u16();  // planes
    layout.bpp = in.le_u16();
    layout.compression = in.le_u32();
    image_size = in.le_u32();
    in.skip(8);  // resolution
    colours_used = in.le_u32();

    if (layout.compression == bmp_uncompressed && layout.bpp >= 8 && width > 32 / layout.bpp &&
        mask_size(layout.bpp, std::uint32_t(width), std::uint32_t(height)) == 2u * image_size) {
      layout.has_mask = true;
      height /= 2;
      layout.depth = 4;
    }
  }
  if (in.failed()) return false;  // header cut short
  // Zero sizes and depths, depths with no row format, negative widths, and
  // images whose byte count would not fit 32 bits are refused before anything
  // is allocated.
  if (width <= 0 || height <= 0 || !supported_depth(layout.bpp)) return false;
  if (layout.bpp == 32) layout.depth = 4;
  if (imagecore::image_bytes(std::uint64_t(width), std::uint64_t(height), layout.depth) == 0)
    return false;
  layout.width = std::uint32_t(width);
  layout.height = std::uint32_t(height);
  layout.declared_height = std::uint32_t(stored_rows);

  // The colour table; one longer than 256 entries is cut to 256.
  // A header that claims to be shorter than the core header is read as one.
  const std::uint64_t table_start =
      bmp_file_header_size + std::uint64_t(std::max(header_size, bmp_core_header_size));
  const unsigned entry_size = header_size > bmp_core_header_size ? 4 : 3;
  std::uint64_t entries = colours_used;
  if (entries == 0) entries = layout.bpp <= 8 ? (1u << layout.bpp) : 0;
  if (entries > 0) {
    in.seek(table_start);
    for (std::uint64_t i = 0; i < entries && i < 256; ++i) {
      BmpColour& c = layout.table[i];
      c.blue = in.u8();
      c.green = in.u8();
      c.red = in.u8();
      if (entry_size == 4) in.u8();
    }
  }
  std::uint64_t after_table = table_start + entries * entry_size;
  if (layout.bpp == 16 && layout.compression == bmp_bitfields &&
      header_size >= masks_in_header_size) {
    in.seek(red_mask_in_header_at);
    layout.rgb565 = in.le_u32() == red_mask_565;
  } else if (layout.bpp == 16) {
    in.seek(after_table);
    layout.rgb565 = in.le_u32() == red_mask_565;
    after_table += 4;
  }
  if (in.failed()) return false;  // colour table or layout word cut short
  layout.pixel_start = pixel_offset > 0 ? std::uint64_t(pixel_offset) : after_table;
  return true;
}

}  // namespace rgbtools
