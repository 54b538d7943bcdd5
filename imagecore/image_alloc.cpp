/*
 * Builds images on new pixel arrays, checking every size first: image_shape and image_bytes vet a
 * source, pixels gives its array, wrap_array puts a non-owning image on an array, and owning_copy
 * chains them to make a copy that owns its array.
 */
#include "imagecore/image_alloc.h"

#include <FL/Fl_RGB_Image.H>

#include <cstring>

#include "platform/memory.h"

namespace imagecore {

std::size_t image_bytes(std::uint64_t w, std::uint64_t h, std::uint64_t d) {
  if (w == 0 || h == 0 || d == 0) return 0;
  if (w > max_image_bytes || h > max_image_bytes || d > max_image_bytes) return 0;
  const std::uint64_t wh = w * h;  // both below 2^32, so no overflow
  // Dividing the limit by d, rather than multiplying, keeps the test itself from overflowing: w =
  // h = 65536 and d = 4 give wh = 2^32, which is above 0xFFFFFFFF / 4, so the result is 0.
  if (wh > max_image_bytes / d) return 0;
  return static_cast<std::size_t>(wh * d);
}

bool image_shape(const Fl_RGB_Image* img, unsigned& w, unsigned& h, unsigned& d) {
  if (!img || !img->data() || !img->data()[0]) return false;
  if (img->w() <= 0 || img->h() <= 0 || img->d() <= 0) return false;
  w = static_cast<unsigned>(img->w());
  h = static_cast<unsigned>(img->h());
  d = static_cast<unsigned>(img->d());
  return true;
}

unsigned char* pixels(const Fl_RGB_Image* img) {
  return const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(img->data()[0]));
}

Fl_RGB_Image* wrap_array(unsigned char* array, unsigned w, unsigned h, unsigned d) {
  return new Fl_RGB_Image(array, static_cast<int>(w), static_cast<int>(h), static_cast<int>(d), 0);
}

Fl_RGB_Image* owning_copy(const Fl_RGB_Image* img) {
  unsigned w, h, d;
  if (!image_shape(img, w, h, d)) return nullptr;
  const std::size_t bytes = image_bytes(w, h, d);
  if (bytes == 0) return nullptr;
  auto* array = platform::new_pixel_array(bytes);
  std::memcpy(array, pixels(img), bytes);
  Fl_RGB_Image* copy = wrap_array(array, w, h, d);
  // With alloc_array set, the toolkit's destructor frees the array itself.
  copy->alloc_array = 1;
  return copy;
}

}  // namespace imagecore
