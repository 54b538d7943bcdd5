#include "imageio/jpeg_rgb.h"

#include <FL/Fl_RGB_Image.H>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "imagecore/parallel.h"
#include "imageio/colour_profile.h"
#include "imageio/jpeg_decompressor.h"

namespace imageio {

namespace {

constexpr int rgb_channels = 3;
// Rows handed to libjpeg per call: enough for any frame's tallest
// sampling unit, so that no call needs libjpeg's own row buffer.
constexpr int rows_per_call = 16;

// The rows decoded so far, which the decoding side publishes after each
// call and the converting side follows; `ended` is set once no more come.
struct Progress {
  std::atomic<unsigned> rows{0};
  std::atomic<bool> ended{false};
};

// A converter that has caught up waits this long before it looks again:
// about a tenth of one call's rows of a 24-megapixel photo.
constexpr std::chrono::microseconds catching_up{50};

// Decodes every row into `pixels`, publishing each call's rows; false when
// libjpeg reported an error.
bool decode_rows(Decompressor& d, unsigned char* pixels, std::size_t row_bytes,
                 Progress* progress) {
  jpeg_decompress_struct& info = d.info();
  JSAMPROW rows[rows_per_call];
  while (info.output_scanline < info.output_height) {
    const unsigned first = info.output_scanline;
    const unsigned left = info.output_height - first;
    const unsigned count = left < rows_per_call ? left : rows_per_call;
    for (unsigned i = 0; i < count; ++i) rows[i] = pixels + (first + i) * row_bytes;
    JDIMENSION read = 0;
    if (!d.step([&] { read = jpeg_read_scanlines(&info, rows, count); }) || read == 0) return false;
    if (progress) progress->rows.store(info.output_scanline, std::memory_order_release);
  }
  return true;
}

// Converts rows as the decoding side publishes them, until it has ended
// and every published row is converted. `ended` is read before `rows`, so
// that once it is seen the rows read are the last.
void convert_rows(const SrgbTransform& colour, unsigned char* pixels, unsigned w,
                  std::size_t row_bytes, const Progress& progress) {
  unsigned done = 0;
  for (;;) {
    const bool ended = progress.ended.load(std::memory_order_acquire);
    const unsigned ready = progress.rows.load(std::memory_order_acquire);
    if (ready > done) {
      unsigned char* from = pixels + done * row_bytes;
      colour.convert(from, from, static_cast<std::uint32_t>((ready - done) * w));
      done = ready;
    } else if (ended) {
      return;
    } else {
      std::this_thread::sleep_for(catching_up);
    }
  }
}

// Decoding and converting as two items of the parallel helper: on two
// threads they run side by side, on one the decoding first and then the
// converting of every row.
bool decode_and_convert(Decompressor& d, unsigned char* pixels, std::size_t row_bytes,
                        std::size_t bytes, const SrgbTransform& colour) {
  enum Item { decoding, converting, items };
  Progress progress;
  bool whole = false;
  imagecore::run_sized(bytes, [&] {
    imagecore::parallel_blocks(items, [&](std::size_t first, std::size_t last) {
      for (std::size_t item = first; item < last; ++item) {
        if (item == decoding) {
          whole = decode_rows(d, pixels, row_bytes, &progress);
          progress.ended.store(true, std::memory_order_release);
        } else {
          convert_rows(colour, pixels, d.info().output_width, row_bytes, progress);
        }
      }
    });
  });
  return whole;
}

}  // namespace

imagecore::ImagePtr decode_rgb_jpeg(const unsigned char* jpeg, std::size_t size,
                                    const SrgbTransform* colour) {
  Decompressor d(jpeg, size);
  if (!d.ready()) return nullptr;
  jpeg_decompress_struct& info = d.info();
  // The toolkit's settings: libjpeg's defaults (accurate integer inverse
  // transform, smooth upsampling) with RGB asked for, which libjpeg refuses
  // for CMYK and YCCK frames.
  const std::size_t bytes = d.output_bytes(JCS_RGB, rgb_channels, rgb_channels);
  if (bytes == 0) return nullptr;
  const unsigned w = info.output_width, h = info.output_height;
  imagecore::PixelArray pixels = imagecore::new_pixels(bytes);
  if (!d.step([&] { jpeg_start_decompress(&info); })) return nullptr;
  const std::size_t row_bytes = std::size_t(w) * rgb_channels;
  const bool whole = colour ? decode_and_convert(d, pixels.get(), row_bytes, bytes, *colour)
                            : decode_rows(d, pixels.get(), row_bytes, nullptr);
  if (!whole) return nullptr;
  // The toolkit reads on to the end of the image too, and drops the picture
  // when that fails.
  if (!d.step([&] { jpeg_finish_decompress(&info); })) return nullptr;
  return imagecore::ImagePtr(imagecore::wrap_array(std::move(pixels), w, h, rgb_channels));
}

}  // namespace imageio
