/*
 * Resamples RGB and RGBA images through the resize engine, and blurs by shrinking with a bilinear
 * filter, then enlarging back to the original size with a B-spline filter. blur hands the blurred
 * image to the caller, while blur_inplace copies its pixels over the source.
 */
#include <FL/Fl_RGB_Image.H>

#include <cstring>
#include <memory>

#include "imagecore/image.h"
#include "resize/filter_numbers.h"
#include "resize/resize_engine.h"
#include "rgbtools/blurred_copy.h"
#include "rgbtools/rgbtools.h"

namespace rgbtools {

namespace {

// The blur's intermediate size along one axis: the size divided by the
// factor, with an empty result widened to 10.
unsigned reduced(unsigned size, unsigned factor) {
  // A factor of 0 counts as 1, which avoids dividing by zero; size 25 with factor 4 gives 6.
  const unsigned r = size / (factor == 0 ? 1 : factor);
  // Size 3 with factor 4 gives 0, which becomes 10.
  return r == 0 ? 10 : r;
}

}  // namespace

imagecore::ImagePtr blurred_copy(const Fl_RGB_Image* source, unsigned factor) {
  if (!source) return nullptr;
  const unsigned w = static_cast<unsigned>(source->w());
  const unsigned h = static_cast<unsigned>(source->h());
  BilinearFilter shrink_filter;
  const imagecore::ImagePtr small(
      ResizeEngine(&shrink_filter).scale(source, reduced(w, factor), reduced(h, factor)));
  // A failed shrink returns null before the second resize runs.
  if (!small) return nullptr;
  BSplineFilter grow_filter;
  return imagecore::ImagePtr(ResizeEngine(&grow_filter).scale(small.get(), w, h));
}

Fl_RGB_Image* rescale(const Fl_RGB_Image* source, unsigned W, unsigned H, unsigned filter) {
  if (W == 0 || H == 0 || !source) return nullptr;
  const std::unique_ptr<GenericFilter> kernel = make_filter(filter);
  // A filter number that make_filter does not know gives null here.
  if (!kernel) return nullptr;
  return ResizeEngine(kernel.get()).scale(source, W, H);
}

Fl_RGB_Image* blur(const Fl_RGB_Image* source, unsigned factor) {
  return blurred_copy(source, factor).release();
}

int blur_inplace(Fl_RGB_Image* image, unsigned factor) {
  const imagecore::ImagePtr result = blurred_copy(image, factor);
  if (!result) return 0;
  // The result has the image's own size and depth.
  std::memcpy(imagecore::pixels(image), imagecore::pixels(result.get()),
              imagecore::shape_of(result.get())->bytes);
  // The pixels changed under the image, so the toolkit's cached drawing of it is dropped.
  image->uncache();
  return 1;
}

}  // namespace rgbtools
