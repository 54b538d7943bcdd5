#include "imageio/decode_image.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Shared_Image.H>

#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

#include "imageio/colour_profile.h"
#include "imageio/decode_gif.h"
#include "imageio/decode_heif.h"
#include "imageio/decode_tiff.h"
#include "imageio/decode_webp.h"
#include "imageio/embedded_profile.h"
#include "imageio/exif_orientation.h"
#include "imageio/icc_profile.h"
#include "imageio/jpeg_cmyk.h"
#include "imageio/jpeg_rgb.h"
#include "imageio/picture_limits.h"
#include "imageio/turn_upright.h"
#include "rgbtools/rgbtools.h"

namespace imageio {

namespace {

static_assert(max_picture_file_bytes <= INT_MAX, "the toolkit's decoders take lengths in int");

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

imagecore::ImagePtr decode_kind(const ImageFile& file, std::uint64_t max_pixels, IccProfile& icc) {
  const unsigned char* bytes = file.bytes.get();
  switch (file.kind) {
    case FileKind::jpeg: {
      icc = jpeg_icc_profile(bytes, file.length);
      // A CMYK picture's profile is applied as it is decoded.
      if (is_cmyk_jpeg(bytes, file.length))
        return decode_cmyk_jpeg(bytes, file.length, std::exchange(icc, {}));
      // Straight into an array of the program's own, to the byte what the
      // toolkit's reader gives, without the block that reader leaks per file;
      // its profile is applied to the rows as they are decoded. The picture
      // comes out RGB, so a profile no RGB transform takes does nothing.
      const SrgbTransform colour(std::exchange(icc, {}), ProfileSamples::rgb);
      return decode_rgb_jpeg(bytes, file.length, colour.ready() ? &colour : nullptr);
    }
    case FileKind::png: {
      icc = png_icc_profile(bytes, file.length);
      imagecore::ImagePtr img(new Fl_PNG_Image(png_name, bytes, static_cast<int>(file.length)));
      forget_shared(png_name);
      return img;
    }
    case FileKind::bmp:
      return imagecore::ImagePtr(
          rgbtools::load_bmp(bytes, static_cast<unsigned>(file.length), max_pixels));
    case FileKind::webp: return decode_webp(bytes, file.length, max_pixels, icc);
    case FileKind::gif: return decode_gif(bytes, file.length, max_pixels);
    case FileKind::tiff: return decode_tiff(bytes, file.length, max_pixels, icc);
    case FileKind::heif: return decode_heif(bytes, file.length, max_pixels, icc);
  }
  return nullptr;
}

}  // namespace

imagecore::ImagePtr decode_image(const ImageFile& file, std::uint64_t max_pixels) {
  if (!file.bytes || max_pixels > max_picture_pixels) return nullptr;
  const std::optional<std::uint64_t> declared =
      declared_pixels(file.kind, file.bytes.get(), file.length);
  if (declared && *declared > max_pixels) return nullptr;
  // The toolkit's decoders and ours are held to the RGBA bytes of the limit,
  // for the files whose header could not be read.
  Fl_RGB_Image::max_size(max_pixels * 4);
  IccProfile icc;
  imagecore::ImagePtr img = decode_kind(file, max_pixels, icc);
  // An empty image is how the toolkit's decoders report bad data. A header
  // the size reader could not read holds the decoders only to the limit's
  // bytes, which fewer channels a pixel stretch: the pixels are held to it.
  const auto shape = imagecore::shape_of(img.get());
  if (!shape || std::uint64_t(shape->w) * shape->h > max_pixels) return nullptr;
  img = widen_grey(std::move(img));
  if (file.kind == FileKind::jpeg)
    img = turn_upright(std::move(img), exif_orientation(file.bytes.get(), file.length));
  // Only RGB profiles apply, so a grey picture's own grey profile leaves it
  // as it is stored.
  if (!icc.empty()) convert_to_srgb(img.get(), icc);
  return img;
}

}  // namespace imageio
