#include "imagecore/image.h"

#include <FL/Fl_RGB_Image.H>

#include <cstring>

#include "platform/memory.h"

namespace imagecore {

std::size_t image_bytes(std::uint64_t w, std::uint64_t h, std::uint64_t d) {
  if (w == 0 || h == 0 || d == 0) return 0;
  if (w > max_image_bytes || h > max_image_bytes || d > max_image_bytes) return 0;
  const std::uint64_t wh = w * h;  // both below 2^32, so no overflow
  if (wh > max_image_bytes / d) return 0;
  return static_cast<std::size_t>(wh * d);
}

std::optional<ImageShape> shape_of_any_size(const Fl_RGB_Image* img) {
  if (!img || !img->array) return std::nullopt;
  if (img->w() < 0 || img->h() < 0 || img->d() <= 0) return std::nullopt;
  const ImageShape shape{static_cast<unsigned>(img->w()), static_cast<unsigned>(img->h()),
                         static_cast<unsigned>(img->d()),
                         image_bytes(unsigned(img->w()), unsigned(img->h()), unsigned(img->d()))};
  // With both sides positive, no bytes means too many.
  if (shape.bytes == 0 && shape.w > 0 && shape.h > 0) return std::nullopt;
  return shape;
}

std::optional<ImageShape> shape_of(const Fl_RGB_Image* img) {
  const std::optional<ImageShape> shape = shape_of_any_size(img);
  if (!shape || shape->bytes == 0) return std::nullopt;
  return shape;
}

const unsigned char* pixels(const Fl_RGB_Image* img) { return img->array; }

// The toolkit keeps every pixel array behind a const pointer, whoever owns
// it; a writable image's array is writable.
unsigned char* pixels(Fl_RGB_Image* img) { return const_cast<unsigned char*>(img->array); }

void release_image(Fl_RGB_Image*& img) {
  if (!img) return;
  // Images made here do not own their arrays; the toolkit's own images do and
  // free them in their destructor.
  if (img->array && !img->alloc_array) delete[] img->array;
  delete img;
  img = nullptr;
}

PixelArray new_pixels(std::size_t bytes) { return PixelArray(platform::new_pixel_array(bytes)); }

Fl_RGB_Image* wrap_array(PixelArray array, unsigned w, unsigned h, unsigned d) {
  auto* img = new Fl_RGB_Image(array.get(), static_cast<int>(w), static_cast<int>(h),
                               static_cast<int>(d), 0);
  array.release();
  return img;
}

Fl_RGB_Image* owning_copy(const Fl_RGB_Image* img) {
  const std::optional<ImageShape> shape = shape_of(img);
  if (!shape || img->ld() < 0) return nullptr;
  const std::size_t row = std::size_t(shape->w) * shape->d;
  const std::size_t stride = img->ld() ? std::size_t(img->ld()) : row;
  if (stride < row) return nullptr;  // rows that overlap would run past the array
  PixelArray array = new_pixels(shape->bytes);
  const unsigned char* src = pixels(img);
  for (std::size_t y = 0; y < shape->h; ++y)
    std::memcpy(array.get() + y * row, src + y * stride, row);
  Fl_RGB_Image* copy = wrap_array(std::move(array), shape->w, shape->h, shape->d);
  copy->alloc_array = 1;
  return copy;
}

}  // namespace imagecore
