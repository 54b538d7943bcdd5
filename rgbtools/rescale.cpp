#include <FL/Fl_RGB_Image.H>

#include <cstring>
#include <memory>

#include "imagecore/image_alloc.h"
#include "resize/resize_engine.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

std::unique_ptr<GenericFilter> make_filter(unsigned number) {
  switch (number) {
    case 0: return std::make_unique<BoxFilter>();
    case 1: return std::make_unique<BilinearFilter>();
    case 2: return std::make_unique<BicubicFilter>();
    case 3: return std::make_unique<Lanczos3Filter>();
    case 4: return std::make_unique<BSplineFilter>();
    default: return nullptr;
  }
}

// The blur's intermediate size along one axis: the size divided by the
// factor, with an empty result widened to 10.
unsigned reduced(unsigned size, unsigned factor) {
  const unsigned r = size / (factor == 0 ? 1 : factor);
  return r == 0 ? 10 : r;
}

Fl_RGB_Image* blurred_copy(const Fl_RGB_Image* source, unsigned factor) {
  if (!source) return nullptr;
  const unsigned w = static_cast<unsigned>(source->w());
  const unsigned h = static_cast<unsigned>(source->h());
  BilinearFilter shrink_filter;
  ResizeEngine shrink(&shrink_filter);
  Fl_RGB_Image* small = shrink.scale(source, reduced(w, factor), reduced(h, factor));
  if (!small) return nullptr;
  BSplineFilter grow_filter;
  ResizeEngine grow(&grow_filter);
  Fl_RGB_Image* result = grow.scale(small, w, h);
  discard_image(small);
  return result;
}

}  // namespace

Fl_RGB_Image* rescale(const Fl_RGB_Image* source, unsigned W, unsigned H, unsigned filter) {
  if (W == 0 || H == 0 || !source) return nullptr;
  const std::unique_ptr<GenericFilter> kernel = make_filter(filter);
  if (!kernel) return nullptr;
  ResizeEngine engine(kernel.get());
  return engine.scale(source, W, H);
}

Fl_RGB_Image* blur(const Fl_RGB_Image* source, unsigned factor) {
  return blurred_copy(source, factor);
}

int blur_inplace(Fl_RGB_Image* image, unsigned factor) {
  Fl_RGB_Image* result = blurred_copy(image, factor);
  if (!result) return 0;
  const std::size_t bytes = imagecore::image_bytes(result->w(), result->h(), result->d());
  std::memcpy(imagecore::pixels(image), imagecore::pixels(result), bytes);
  image->uncache();
  discard_image(result);
  return 1;
}

}  // namespace rgbtools
