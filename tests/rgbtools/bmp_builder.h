#pragma once
// Writes BMP files byte by byte for the decoder tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

struct BmpBuilder {
  std::vector<std::uint8_t> bytes;

  BmpBuilder& u8(unsigned v) {
    bytes.push_back(std::uint8_t(v));
    return *this;
  }
  BmpBuilder& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8); }
  BmpBuilder& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  BmpBuilder& raw(std::initializer_list<unsigned> vs) {
    for (unsigned v : vs) u8(v);
    return *this;
  }
  BmpBuilder& zeros(std::size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  BmpBuilder& put(std::size_t at, unsigned v) {
    bytes.at(at) = std::uint8_t(v);
    return *this;
  }
  BmpBuilder& cut(std::size_t size) {
    bytes.resize(size);
    return *this;
  }

  // File header and a 40-byte info header.
  static BmpBuilder info(std::int32_t w, std::int32_t h, unsigned bpp,
                         std::uint32_t compression = 0, std::uint32_t pixel_offset = 0,
                         std::uint32_t colours_used = 0, std::uint32_t image_size = 0) {
    BmpBuilder b;
    b.raw({'B', 'M'}).u32(0).u32(0).u32(pixel_offset).u32(40);
    b.u32(std::uint32_t(w)).u32(std::uint32_t(h)).u16(1).u16(bpp).u32(compression).u32(image_size);
    b.u32(2835).u32(2835).u32(colours_used).u32(0);
    return b;
  }

  // File header and a 12-byte core header.
  static BmpBuilder core(unsigned w, unsigned h, unsigned bpp, std::uint32_t pixel_offset = 0) {
    BmpBuilder b;
    b.raw({'B', 'M'}).u32(0).u32(0).u32(pixel_offset).u32(12);
    b.u16(w).u16(h).u16(1).u16(bpp);
    return b;
  }

  // Colour-table entries of four bytes from (red, green, blue).
  BmpBuilder& colour(unsigned r, unsigned g, unsigned bl) { return u8(bl).u8(g).u8(r).u8(0); }
  // A table where entry i is (i, 2i, 255 - i), `count` entries.
  BmpBuilder& ramp_table(unsigned count) {
    for (unsigned i = 0; i < count; ++i) colour(i, (2 * i) & 0xFF, 255 - i);
    return *this;
  }
};
