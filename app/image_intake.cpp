// Opening dropped files: each path in turn is read whole, recognised by its
// first bytes and decoded; the first picture that decodes is shown.

#include <FL/Fl.H>
#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/fl_draw.H>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dropped_paths.h"
#include "app/exif_orientation.h"
#include "app/jpeg_cmyk.h"
#include "app/picture_limits.h"
#include "app/turn_upright.h"
#include "app/wmain.h"
#include "imagecore/image.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "rgbtools/rgbtools.h"

namespace {

constexpr std::uint64_t min_length = 33;
static_assert(max_picture_file_bytes <= INT_MAX, "the toolkit's decoders take lengths in int");

// The toolkit's in-memory JPEG reader is not told the buffer's length: it
// refills 4 KiB at a time and skips marker segments by their declared length
// (up to 64 KiB). A tail of end-of-image markers after the file bytes ends
// every decode, however broken the file, before a read can leave the buffer.
constexpr std::size_t jpeg_tail = 128 * 1024;

int kind_of(const unsigned char* h) {
  if (h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return file_kind_jpeg;
  // Byte 0 of the PNG signature is not looked at.
  if (h[1] == 'P' && h[2] == 'N' && h[3] == 'G') return file_kind_png;
  if (h[0] == 'B' && h[1] == 'M') return file_kind_bmp;
  return file_kind_none;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Grey and grey-with-alpha pictures widened to RGB and RGBA, which is what
// the viewer and the resampler work on.
imagecore::ImagePtr widen_grey(imagecore::ImagePtr grey) {
  const auto shape = imagecore::shape_of(grey.get());
  if (!shape || shape->d > 2) return grey;
  const unsigned out_d = shape->d + 2;
  const std::size_t bytes = imagecore::image_bytes(shape->w, shape->h, out_d);
  if (bytes == 0) return nullptr;
  imagecore::PixelArray array = imagecore::new_pixels(bytes);
  const unsigned char* s = imagecore::pixels(grey.get());
  for (unsigned char* o = array.get(); o < array.get() + bytes; o += out_d, s += shape->d) {
    o[0] = o[1] = o[2] = s[0];
    if (shape->d == 2) o[3] = s[1];
  }
  return imagecore::ImagePtr(imagecore::wrap_array(std::move(array), shape->w, shape->h, out_d));
}

constexpr char jpeg_name[] = "JPGIMG";
constexpr char png_name[] = "PNGIMAGE";

// The toolkit files a picture it decodes from memory under the given name in
// its cache of shared images, sharing the picture's pixels. The picture is
// ours to release, so that entry would outlive it, and the cache would grow
// by one entry every drop (pinning the heap above each drop's freed
// buffers): the entry is taken out at once, leaving the picture alone.
void forget_shared(const char* name) {
  if (Fl_Shared_Image* shared = Fl_Shared_Image::find(name)) {
    shared->release();  // the reference find() took
    shared->release();  // the cache's own
  }
}

imagecore::ImagePtr decode(int kind, const unsigned char* bytes, std::uint64_t length) {
  const std::optional<std::uint64_t> declared = declared_pixels(kind, bytes, length);
  if (declared && *declared > max_picture_pixels) return nullptr;
  Fl_RGB_Image::max_size(max_picture_bytes);
  imagecore::ImagePtr img;
  if (kind == file_kind_jpeg) {
    if (is_cmyk_jpeg(bytes, length)) {
      img = decode_cmyk_jpeg(bytes, length);
    } else {
      img.reset(new Fl_JPEG_Image(jpeg_name, bytes));
      forget_shared(jpeg_name);
    }
  }
  if (kind == file_kind_png) {
    img.reset(new Fl_PNG_Image(png_name, bytes, static_cast<int>(length)));
    forget_shared(png_name);
  }
  if (kind == file_kind_bmp) img.reset(rgbtools::load_bmp(bytes, static_cast<unsigned>(length)));
  // An empty image is how the toolkit's decoders report bad data.
  if (!imagecore::shape_of(img.get())) return nullptr;
  img = widen_grey(std::move(img));
  if (kind == file_kind_jpeg) img = turn_upright(std::move(img), exif_orientation(bytes, length));
  return img;
}

}  // namespace

int WMain::read_image_file(const platform::wide_string* path, unsigned char** bytes,
                           std::uint64_t* length) {
  if (!path || !bytes) return file_kind_none;
  std::unique_ptr<std::FILE, FileCloser> file(platform::open_for_reading(*path));
  if (!file || fseeko(file.get(), 0, SEEK_END) != 0) return file_kind_none;
  const off_t end = ftello(file.get());
  if (end < 0 || std::uint64_t(end) < min_length || fseeko(file.get(), 0, SEEK_SET) != 0)
    return file_kind_none;
  const std::uint64_t size = std::uint64_t(end);

  unsigned char header[32] = {};
  if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return file_kind_none;
  const int kind = kind_of(header);
  if (kind == file_kind_none || size > max_picture_file_bytes ||
      fseeko(file.get(), 0, SEEK_SET) != 0)
    return file_kind_none;

  const std::size_t tail = kind == file_kind_jpeg ? jpeg_tail : 0;
  imagecore::PixelArray buffer = imagecore::new_pixels(size + tail);
  // A file that shrank since it was measured is not read.
  if (std::fread(buffer.get(), 1, size, file.get()) != size) return file_kind_none;
  for (std::size_t i = 0; i < tail; i += 2) {
    buffer[size + i] = 0xFF;
    buffer[size + i + 1] = 0xD9;
  }
  *bytes = buffer.release();
  if (length) *length = size;
  return kind;
}

// Reads, decodes and shows one dropped path; null when it is passed over.
// Running out of memory for a file passes it over like any other that does
// not decode: the viewer switches to a new picture whole or not at all, so
// the previous one stays whole.
imagecore::ImagePtr WMain::show_file(const std::string& plain) {
  try {
    const platform::wide_string path = platform::widen_utf8(plain);
    unsigned char* bytes = nullptr;
    std::uint64_t length = 0;
    const int kind = read_image_file(&path, &bytes, &length);
    if (kind == file_kind_none) return nullptr;
    const imagecore::PixelArray file_bytes(bytes);
    imagecore::ImagePtr img = decode(kind, file_bytes.get(), length);
    if (img) viewer->image(img.get(), fit_to_height);
    return img;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void WMain::on_drop_files(Fl_ImageViewer* from, const char* text) {
  if (from != viewer || !text || !*text) return;
  std::vector<std::string> paths;
  try {
    paths = plain_paths(text);
  } catch (const std::bad_alloc&) {
    return;
  }
  open_first_image(paths);
}

void WMain::open_first_image(const std::vector<std::string>& paths) {
  // A large picture takes seconds to decode, and the window answers nothing
  // meanwhile: the busy cursor says so until the picture is shown (a drop
  // then gets the viewer's crosshair).
  fl_cursor(FL_CURSOR_WAIT);
  Fl::flush();
  for (const std::string& plain : paths) {
    imagecore::ImagePtr img = show_file(plain);
    if (!img) continue;
    rgbtools::discard_image(current_image);
    current_image = img.release();
    break;
  }
  fl_cursor(FL_CURSOR_DEFAULT);
}
