/*
 * Decodes a WebP file's first frame with libwebp's demuxer and decoder. The demuxer supplies the
 * canvas size, the first frame's offset, size and bitstream, and the ICCP and EXIF chunks. The
 * frame is decoded straight into a canvas-sized array, which is then turned as the EXIF
 * orientation says. The bitstream and chunk pointers point into the caller's bytes, which must
 * outlive the call.
 */
#include "imageio/decode_webp.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <utility>

#include "imageio/exif_orientation.h"
#include "imageio/turn_upright.h"

namespace imageio {

namespace {

struct DemuxDeleter {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};

// The chunk's bytes, or none when the file has no such chunk.
WebPData chunk(const WebPDemuxer* demux, const char* fourcc) {
  WebPChunkIterator it{};
  WebPData bytes{nullptr, 0};
  // Chunk index 1 is the first chunk of that kind. When there is none, bytes stays empty.
  if (WebPDemuxGetChunk(demux, fourcc, 1, &it)) bytes = it.chunk;
  WebPDemuxReleaseChunkIterator(&it);
  return bytes;
}

// Some writers keep the JPEG segment's "Exif\0\0" before the TIFF structure.
int orientation(const WebPData& exif) {
  constexpr unsigned char jpeg_exif_header[] = {'E', 'x', 'i', 'f', 0, 0};
  if (exif.size >= sizeof jpeg_exif_header &&
      std::memcmp(exif.bytes, jpeg_exif_header, sizeof jpeg_exif_header) == 0)
    return exif_block_orientation(exif.bytes + sizeof jpeg_exif_header,
                                  exif.size - sizeof jpeg_exif_header);
  return exif_block_orientation(exif.bytes, exif.size);
}

}  // namespace

imagecore::ImagePtr decode_webp(const unsigned char* webp, std::size_t size,
                                std::uint64_t max_pixels, IccProfile& icc) {
  icc.clear();
  const WebPData data{webp, size};
  const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
  if (!demux) return nullptr;
  const unsigned canvas_w = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
  const unsigned canvas_h = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
  // The canvas limit is checked in 64 bits before anything is allocated.
  if (std::uint64_t(canvas_w) * canvas_h > max_pixels) return nullptr;

  WebPIterator frame{};
  if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) return nullptr;
  const unsigned x = unsigned(frame.x_offset), y = unsigned(frame.y_offset);
  const unsigned w = unsigned(frame.width), h = unsigned(frame.height);
  const WebPData bitstream = frame.fragment;
  const bool has_alpha = frame.has_alpha;
  WebPDemuxReleaseIterator(&frame);
  // x is checked against canvas_w before canvas_w - x is taken, so nothing wraps. With canvas 100,
  // x 90 and w 20, the test 20 > 10 refuses the frame.
  if (w == 0 || h == 0 || x > canvas_w || w > canvas_w - x || y > canvas_h || h > canvas_h - y)
    return nullptr;

  const bool covers = w == canvas_w && h == canvas_h;
  // The uncovered canvas stays zeroed and transparent, which needs an alpha channel even for an
  // opaque frame.
  const unsigned d = has_alpha || !covers ? 4 : 3;
  const std::size_t bytes = imagecore::image_bytes(canvas_w, canvas_h, d);
  if (bytes == 0) return nullptr;
  imagecore::PixelArray pixels = imagecore::new_pixels(bytes);
  if (!covers) std::memset(pixels.get(), 0, bytes);

  // The frame is decoded straight into its place on the canvas.
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return nullptr;
  WebPRGBABuffer& out = config.output.u.RGBA;
  config.output.colorspace = d == 4 ? MODE_RGBA : MODE_RGB;
  // External memory makes libwebp write into pixels at the frame's offset rather than allocate a
  // buffer of its own.
  config.output.is_external_memory = 1;
  const std::size_t stride = std::size_t(canvas_w) * d;
  out.rgba = pixels.get() + std::size_t(y) * stride + std::size_t(x) * d;
  out.stride = int(stride);
  // Every row but the last spans a full canvas stride, and the last spans only w * d bytes. For a
  // canvas 10 wide in RGBA with w 4 and h 2, that is 40 + 16 = 56 bytes.
  out.size = stride * (h - 1) + std::size_t(w) * d;
  if (WebPDecode(bitstream.bytes, bitstream.size, &config) != VP8_STATUS_OK) return nullptr;

  const WebPData profile = chunk(demux.get(), "ICCP");
  // A missing chunk assigns an empty range, leaving icc empty.
  icc.assign(profile.bytes, profile.bytes + profile.size);
  imagecore::ImagePtr img(imagecore::wrap_array(std::move(pixels), canvas_w, canvas_h, d));
  return turn_upright(std::move(img), orientation(chunk(demux.get(), "EXIF")));
}

}  // namespace imageio
