#include "imageio/jpeg_rgb.h"

#include <FL/Fl_RGB_Image.H>

#include <utility>

#include "imageio/jpeg_decompressor.h"

namespace imageio {

namespace {

constexpr int rgb_channels = 3;
// Rows handed to libjpeg per call: enough for any frame's tallest
// sampling unit, so that no call needs libjpeg's own row buffer.
constexpr int rows_per_call = 16;

}  // namespace

imagecore::ImagePtr decode_rgb_jpeg(const unsigned char* jpeg, std::size_t size) {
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
  JSAMPROW rows[rows_per_call];
  while (info.output_scanline < h) {
    const unsigned first = info.output_scanline;
    const unsigned count = h - first < rows_per_call ? h - first : rows_per_call;
    for (unsigned i = 0; i < count; ++i) rows[i] = pixels.get() + (first + i) * row_bytes;
    JDIMENSION read = 0;
    if (!d.step([&] { read = jpeg_read_scanlines(&info, rows, count); }) || read == 0)
      return nullptr;
  }
  // The toolkit reads on to the end of the image too, and drops the picture
  // when that fails.
  if (!d.step([&] { jpeg_finish_decompress(&info); })) return nullptr;
  return imagecore::ImagePtr(imagecore::wrap_array(std::move(pixels), w, h, rgb_channels));
}

}  // namespace imageio
