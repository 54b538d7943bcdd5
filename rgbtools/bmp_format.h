#pragma once
// What the BMP headers say, once read and checked, and the pixel decoders
// that work from it.

#include <cstddef>
#include <cstdint>

#include "rgbtools/bmp_cursor.h"

namespace rgbtools {

// Compression values of the info header.
constexpr std::uint32_t bmp_uncompressed = 0;
constexpr std::uint32_t bmp_rle8 = 1;
constexpr std::uint32_t bmp_rle4 = 2;

// The file header holds the pixel data's offset at byte 10 and is followed
// by the core header (OS/2 style, 16-bit sizes, 3-byte colour entries) or a
// header of the info family (32-bit sizes, 4-byte colour entries).
constexpr std::uint64_t bmp_file_header_size = 14;
constexpr std::uint64_t bmp_pixel_offset_at = 10;
constexpr std::int32_t bmp_core_header_size = 12;
constexpr std::int32_t bmp_info_header_size = 40;

struct BmpColour {
  std::uint8_t red = 0, green = 0, blue = 0;
};

// Writes a colour as the output pixel's red, green and blue bytes.
inline void put_colour(unsigned char* out, const BmpColour& c) {
  out[0] = c.red;
  out[1] = c.green;
  out[2] = c.blue;
}

struct BmpLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;           // output rows (halved when a mask follows)
  std::uint32_t declared_height = 0;  // rows the header declares, a mask's included
  unsigned bpp = 0;
  std::uint32_t compression = 0;
  bool top_down = false;
  bool has_mask = false;
  bool rgb565 = false;
  unsigned depth = 3;  // output bytes per pixel
  std::uint64_t pixel_start = 0;
  // Entries the file does not supply stay black.
  BmpColour table[256];
};

// Reads the headers, the colour table and the 16-bit layout word. False for
// anything the decoder refuses.
bool read_bmp_layout(ByteCursor& in, BmpLayout& layout);

// Where the uncompressed rows (and the mask, if any) are in the file.
struct BmpRows {
  const unsigned char* rows = nullptr;
  const unsigned char* mask = nullptr;
};

// Finds the stored rows and mask; false if they are cut short, so that such
// a file is refused before its pixel array is allocated.
bool locate_bmp_rows(ByteCursor& in, const BmpLayout& layout, BmpRows& found);

// Decodes the rows (and the mask) located above into out.
void decode_bmp_rows(const BmpRows& stored, const BmpLayout& layout, unsigned char* out);

// A run-length stream (RLE8 or RLE4) into out, which it first fills with
// colour-table entry 0. Stops at end-of-bitmap, after the last row, or where
// the data runs out.
void decode_bmp_rle(ByteCursor& in, const BmpLayout& layout, unsigned char* out);

// Whether the layout is decoded from a run-length stream.
inline bool bmp_is_rle(const BmpLayout& layout) {
  return (layout.bpp == 8 && layout.compression == bmp_rle8) ||
         (layout.bpp == 4 && layout.compression == bmp_rle4);
}

}  // namespace rgbtools
