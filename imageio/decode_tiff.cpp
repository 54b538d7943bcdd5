#include "imageio/decode_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "imageio/turn_upright.h"

namespace imageio {

namespace {

// libtiff reads the file through these, as from a read-only mapped file.
struct MemoryFile {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

MemoryFile& file_of(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t read_memory(thandle_t handle, void* out, tmsize_t wanted) {
  MemoryFile& f = file_of(handle);
  if (wanted <= 0 || f.pos >= f.size) return 0;
  const std::size_t n = std::min(std::size_t(wanted), f.size - f.pos);
  std::memcpy(out, f.data + f.pos, n);
  f.pos += n;
  return tmsize_t(n);
}

tmsize_t refuse_write(thandle_t, void*, tmsize_t) { return -1; }

toff_t seek_memory(thandle_t handle, toff_t offset, int whence) {
  MemoryFile& f = file_of(handle);
  const toff_t base = whence == SEEK_CUR ? f.pos : whence == SEEK_END ? f.size : 0;
  if (offset > ~toff_t(0) - base) return ~toff_t(0);
  f.pos = std::size_t(base + offset);
  return f.pos;
}

int close_memory(thandle_t) { return 0; }

toff_t size_of_memory(thandle_t handle) { return file_of(handle).size; }

int map_memory(thandle_t handle, void** base, toff_t* size) {
  MemoryFile& f = file_of(handle);
  *base = const_cast<unsigned char*>(f.data);  // libtiff only reads a file opened for reading
  *size = f.size;
  return 1;
}

void unmap_memory(thandle_t, void*, toff_t) {}

int stay_quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsFreer {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The most bytes a pixel takes in a file (16-bit RGBA): no strip or tile
// within the limit needs more, whatever room its directories take besides.
constexpr std::uint64_t most_bytes_a_pixel = 8;
constexpr std::uint64_t directory_room = std::uint64_t(1) << 20;

// libtiff premultiplies unassociated alpha on the way out; calling it
// associated passes the samples through as stored. True when that was done.
bool pass_alpha_through(TIFF* tif) {
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 ||
      kinds[0] != EXTRASAMPLE_UNASSALPHA)
    return false;
  std::vector<std::uint16_t> passed(kinds, kinds + count);
  passed[0] = EXTRASAMPLE_ASSOCALPHA;
  return TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, count, passed.data()) == 1;
}

struct RgbaImage {
  TIFFRGBAImage image{};
  bool begun = false;
  ~RgbaImage() {
    if (begun) TIFFRGBAImageEnd(&image);
  }
};

constexpr unsigned full = 255;

// A premultiplied sample back to a straight one, rounded to nearest.
unsigned char unpremultiplied(unsigned sample, unsigned alpha) {
  if (alpha == 0) return 0;
  return static_cast<unsigned char>(std::min(full, (sample * full + alpha / 2) / alpha));
}

}  // namespace

imagecore::ImagePtr decode_tiff(const unsigned char* bytes, std::size_t size,
                                std::uint64_t max_pixels, IccProfile& icc) {
  icc.clear();
  const std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                      tmsize_t(max_pixels * most_bytes_a_pixel + directory_room));
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), stay_quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), stay_quiet, nullptr);
  MemoryFile file{bytes, size, 0};
  const std::unique_ptr<TIFF, TiffCloser> tif(
      TIFFClientOpenExt("memory", "r", &file, read_memory, refuse_write, seek_memory, close_memory,
                        size_of_memory, map_memory, unmap_memory, options.get()));
  if (!tif) return nullptr;

  const bool passed_through = pass_alpha_through(tif.get());
  char message[1024];
  RgbaImage rgba;
  rgba.begun = TIFFRGBAImageBegin(&rgba.image, tif.get(), 1, message) == 1;
  if (!rgba.begun) return nullptr;
  const unsigned w = rgba.image.width, h = rgba.image.height;
  const std::size_t raster_bytes = imagecore::image_bytes(w, h, 4);
  if (std::uint64_t(w) * h > max_pixels || raster_bytes == 0) return nullptr;

  // Rows as stored, top row first: the Orientation tag is applied below, as
  // libtiff's own turning only mirrors.
  const int orientation = rgba.image.orientation;
  rgba.image.req_orientation = rgba.image.orientation;
  imagecore::PixelArray pixels = imagecore::new_pixels(raster_bytes);
  if (!TIFFRGBAImageGet(&rgba.image, reinterpret_cast<std::uint32_t*>(pixels.get()), w, h))
    return nullptr;

  // Each packed ABGR value is rewritten in place as RGB or RGBA bytes, never
  // ahead of the values still to be read.
  const bool has_alpha = rgba.image.alpha != 0;
  const bool premultiplied = has_alpha && !passed_through;
  const unsigned d = has_alpha ? 4 : 3;
  unsigned char* out = pixels.get();
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i, out += d) {
    std::uint32_t abgr;
    std::memcpy(&abgr, pixels.get() + i * 4, sizeof abgr);
    const unsigned a = TIFFGetA(abgr);
    unsigned char rgb[3] = {static_cast<unsigned char>(TIFFGetR(abgr)),
                            static_cast<unsigned char>(TIFFGetG(abgr)),
                            static_cast<unsigned char>(TIFFGetB(abgr))};
    if (premultiplied)
      for (unsigned char& c : rgb) c = unpremultiplied(c, a);
    std::memcpy(out, rgb, 3);
    if (has_alpha) out[3] = static_cast<unsigned char>(a);
  }

  std::uint32_t profile_size = 0;
  void* profile = nullptr;
  if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &profile_size, &profile) && profile) {
    const unsigned char* p = static_cast<const unsigned char*>(profile);
    icc.assign(p, p + profile_size);
  }
  imagecore::ImagePtr img(imagecore::wrap_array(std::move(pixels), w, h, d));
  return turn_upright(std::move(img), orientation);
}

}  // namespace imageio
