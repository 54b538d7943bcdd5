/*
 * Decodes a GIF file's first frame from memory with giflib and paints it onto the file's logical
 * screen. read_memory feeds giflib from a MemoryReader over the caller's bytes. Records are read
 * up to the first image descriptor, and graphic control extensions along the way set the
 * transparent index. The frame's rows then go through a palette into a screen-sized array, pass by
 * pass when the frame is interlaced. GifCloser owns the giflib handle, so every early return
 * closes it.
 */
#include "imageio/decode_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace imageio {

namespace {

// A cursor over the caller's bytes. pos never passes size, because read_memory copies at most what
// remains.
struct MemoryReader {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

int read_memory(GifFileType* gif, GifByteType* out, int wanted) {
  MemoryReader& in = *static_cast<MemoryReader*>(gif->UserData);
  // A negative request reads nothing, and a request past the end is cut to the bytes left. For
  // example, with size 10, pos 8 and wanted 5, n is 2.
  const std::size_t n = std::min(std::size_t(wanted < 0 ? 0 : wanted), in.size - in.pos);
  std::memcpy(out, in.data + in.pos, n);
  in.pos += n;
  return int(n);
}

// Closes the handle on every return path, and drops the error code from closing.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored;
    DGifCloseFile(gif, &ignored);
  }
};

constexpr int colours = 256;
using Palette = std::array<std::array<unsigned char, 4>, colours>;

// Indices past the table's end are black, as they are in browsers.
Palette palette(const ColorMapObject& map, int transparent) {
  Palette p{};
  // Every entry starts as opaque black, so a 4-colour table leaves entries 4 to 255 black.
  for (auto& entry : p) entry = {0, 0, 0, 255};
  for (int i = 0; i < std::min(map.ColorCount, colours); ++i)
    p[i] = {map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue, 255};
  // An index outside 0 to 255, such as NO_TRANSPARENT_COLOR, leaves every entry opaque.
  if (transparent >= 0 && transparent < colours) p[transparent][3] = 0;
  return p;
}

// Reads an extension whole; a graphic control extension sets the colour the
// next frame takes as transparent. False when the file breaks off.
bool skip_extension(GifFileType* gif, int& transparent) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  GraphicsControlBlock control;
  // block[0] is the sub-block's byte count, and the bytes after it are its contents.
  if (code == GRAPHICS_EXT_FUNC_CODE && block &&
      DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
    transparent = control.TransparentColor;
  // The remaining sub-blocks are drained until giflib hands back null, so the next record starts
  // after this extension.
  while (block)
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

// Rows of an interlaced frame come in four passes: every eighth row from
// row 0, every eighth from row 4, every fourth from row 2, every second from
// row 1.
constexpr int pass_start[] = {0, 4, 2, 1};
constexpr int pass_step[] = {8, 8, 4, 2};

}  // namespace

imagecore::ImagePtr decode_gif(const unsigned char* bytes, std::size_t size,
                               std::uint64_t max_pixels) {
  MemoryReader reader{bytes, size, 0};
  int error = 0;
  const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, read_memory, &error));
  if (!gif) return nullptr;

  int transparent = NO_TRANSPARENT_COLOR;
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  // Each graphic control extension overwrites transparent, so the last one before the frame wins.
  // A terminator before any frame means there is no picture.
  do {
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return nullptr;
    if (record == EXTENSION_RECORD_TYPE && !skip_extension(gif.get(), transparent)) return nullptr;
    if (record == TERMINATE_RECORD_TYPE) return nullptr;
  } while (record != IMAGE_DESC_RECORD_TYPE);
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return nullptr;

  const GifImageDesc& frame = gif->Image;
  // A frame's local colour table takes precedence over the global one.
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!map || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
    return nullptr;
  const unsigned left = unsigned(frame.Left), top = unsigned(frame.Top);
  const unsigned w = unsigned(frame.Width), h = unsigned(frame.Height);
  // The screen grows to fit the frame. For example, SWidth 100 with Left 90 and Width 20 gives
  // screen_w 110.
  const unsigned screen_w = std::max(unsigned(std::max(gif->SWidth, 0)), left + w);
  const unsigned screen_h = std::max(unsigned(std::max(gif->SHeight, 0)), top + h);
  // The product is formed in 64 bits, so it cannot wrap before the comparison.
  if (std::uint64_t(screen_w) * screen_h > max_pixels) return nullptr;

  const bool covers = left == 0 && top == 0 && w == screen_w && h == screen_h;
  // Pixels the frame leaves uncovered stay zero, which is transparent black, so they need an alpha
  // channel.
  const unsigned d = transparent != NO_TRANSPARENT_COLOR || !covers ? 4 : 3;
  const std::size_t out_bytes = imagecore::image_bytes(screen_w, screen_h, d);
  if (out_bytes == 0) return nullptr;
  imagecore::PixelArray pixels = imagecore::new_pixels(out_bytes);
  // Only a partial frame needs clearing, because a covering frame writes every byte.
  if (!covers) std::memset(pixels.get(), 0, out_bytes);

  const Palette colour = palette(*map, transparent);
  std::vector<GifPixelType> row(w);
  auto put_row = [&](unsigned frame_y) {
    // The row starts (top + frame_y) * screen_w + left pixels in, at d bytes each.
    unsigned char* out = pixels.get() + (std::size_t(top + frame_y) * screen_w + left) * d;
    // Copies d bytes of the palette entry, so RGB output drops its alpha byte.
    for (unsigned x = 0; x < w; ++x, out += d) std::memcpy(out, colour[row[x]].data(), d);
  };
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? pass_start[pass] : 0;
    const int step = frame.Interlace ? pass_step[pass] : 1;
    // A pass whose start is at or past h reads nothing. For h = 3: pass 0 gives row 0, pass 1
    // none, pass 2 row 2, pass 3 row 1.
    for (unsigned y = unsigned(start); y < h; y += unsigned(step)) {
      // A file that breaks off before the last row fails here, and the whole picture is dropped.
      if (DGifGetLine(gif.get(), row.data(), int(w)) == GIF_ERROR) return nullptr;
      put_row(y);
    }
  }
  return imagecore::ImagePtr(imagecore::wrap_array(std::move(pixels), screen_w, screen_h, d));
}

}  // namespace imageio
