// Run-length encoded BMP pixels (RLE8 and RLE4), read as the published
// format defines them: a run is cut at the end of its row, only end-of-line
// and deltas move to a later row, each RLE4 run starts with the high nibble
// of its own byte, and end-of-bitmap (or the end of the data) ends the image.
// Pixels the stream skips or never reaches keep colour-table entry 0.

#include "rgbtools/bmp_format.h"

namespace rgbtools {

namespace {

class RleCanvas {
 public:
  RleCanvas(const BmpLayout& l, unsigned char* out) : l_(l), out_(out) {}

  bool done() const { return row_ >= l_.height; }

  // Colour-table index for the next pixel of the current row; pixels past
  // the row's end are dropped.
  void pixel(unsigned index) {
    if (x_ < l_.width) {
      const std::size_t y = l_.top_down ? row_ : l_.height - 1 - row_;
      put_colour(out_ + (y * l_.width + x_) * 3, l_.table[index]);
    }
    ++x_;
  }

  void end_of_line() {
    x_ = 0;
    ++row_;
  }

  void delta(unsigned dx, unsigned dy) {
    x_ += dx;
    row_ += dy;
  }

 private:
  const BmpLayout& l_;
  unsigned char* out_;
  std::uint64_t x_ = 0;
  std::uint64_t row_ = 0;  // stored row, counted in file order
};

}  // namespace

void decode_bmp_rle(ByteCursor& in, const BmpLayout& l, unsigned char* out) {
  const std::size_t pixels = std::size_t(l.width) * l.height;
  for (std::size_t i = 0; i < pixels; ++i) put_colour(out + i * 3, l.table[0]);
  in.seek(l.pixel_start);  // a start past the end leaves an empty stream

  const bool rle4 = l.bpp == 4;
  RleCanvas canvas(l, out);
  while (!canvas.done() && in.has(2)) {
    const unsigned n = in.u8(), c = in.u8();
    if (n > 0) {
      for (unsigned i = 0; i < n; ++i) canvas.pixel(rle4 ? (i % 2 ? c & 0x0F : c >> 4) : c);
    } else if (c == 0) {
      canvas.end_of_line();
    } else if (c == 1) {
      return;
    } else if (c == 2) {
      if (!in.has(2)) return;
      const unsigned dx = in.u8(), dy = in.u8();
      canvas.delta(dx, dy);
    } else {
      // Absolute run: c stored indices, one byte or one nibble each.
      const std::size_t bytes = rle4 ? (c + 1) / 2 : c;
      const std::size_t available = bytes < in.remaining() ? bytes : in.remaining();
      const unsigned char* run = in.take(available);
      for (unsigned i = 0; i < c; ++i) {
        const std::size_t b = rle4 ? i / 2 : i;
        if (b >= available) return;  // the data ran out
        canvas.pixel(rle4 ? (i % 2 ? run[b] & 0x0F : run[b] >> 4) : run[b]);
      }
      if (bytes % 2 == 1 && in.has(1)) in.u8();  // runs keep the stream word-aligned
    }
  }
}

}  // namespace rgbtools
