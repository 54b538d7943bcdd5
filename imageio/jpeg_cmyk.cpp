#include "imageio/jpeg_cmyk.h"

#include <FL/Fl_RGB_Image.H>

#include <utility>
#include <vector>

#include "imageio/colour_profile.h"
#include "imageio/jpeg_decompressor.h"

namespace imageio {

namespace {

constexpr unsigned full_sample = 255;
constexpr int cmyk_channels = 4;
constexpr int rgb_channels = 3;

// Whether the header was read and holds four-channel samples.
bool four_channel(Decompressor& d) {
  return d.ready() &&
         (d.info().jpeg_color_space == JCS_CMYK || d.info().jpeg_color_space == JCS_YCCK);
}

// a * b / 255, rounded to nearest (255 is odd, so there are no halves).
unsigned scaled(unsigned a, unsigned b) { return (a * b + full_sample / 2) / full_sample; }

}  // namespace

bool is_cmyk_jpeg(const unsigned char* jpeg, std::size_t size) {
  Decompressor d(jpeg, size);
  return four_channel(d);
}

imagecore::ImagePtr decode_cmyk_jpeg(const unsigned char* jpeg, std::size_t size,
                                     const IccProfile& icc) {
  Decompressor d(jpeg, size);
  if (!four_channel(d)) return nullptr;
  jpeg_decompress_struct& info = d.info();
  // libjpeg turns YCCK into CMYK, not into RGB.
  const std::size_t bytes = d.output_bytes(JCS_CMYK, cmyk_channels, rgb_channels);
  if (bytes == 0) return nullptr;
  const unsigned w = info.output_width, h = info.output_height;
  if (!d.step([&] { jpeg_start_decompress(&info); })) return nullptr;
  const bool inverted = info.saw_Adobe_marker;
  const SrgbTransform profile(icc, inverted ? ProfileSamples::inverted_cmyk : ProfileSamples::cmyk);
  imagecore::PixelArray pixels = imagecore::new_pixels(bytes);
  std::vector<JSAMPLE> row(std::size_t(w) * cmyk_channels);
  JSAMPROW rows[] = {row.data()};
  unsigned char* out = pixels.get();
  for (unsigned y = 0; y < h; ++y) {
    JDIMENSION read = 0;
    if (!d.step([&] { read = jpeg_read_scanlines(&info, rows, 1); }) || read != 1) return nullptr;
    if (profile.ready()) {
      profile.convert(row.data(), out, w);
      out += std::size_t(w) * rgb_channels;
      continue;
    }
    for (unsigned x = 0; x < w; ++x, out += rgb_channels) {
      // Each channel's share of light left by its ink, times the share the
      // black ink leaves.
      unsigned light[cmyk_channels];
      for (int c = 0; c < cmyk_channels; ++c) {
        const unsigned s = row[std::size_t(x) * cmyk_channels + c];
        light[c] = inverted ? s : full_sample - s;
      }
      for (int c = 0; c < rgb_channels; ++c) out[c] = scaled(light[c], light[3]);
    }
  }
  return imagecore::ImagePtr(imagecore::wrap_array(std::move(pixels), w, h, rgb_channels));
}

}  // namespace imageio
