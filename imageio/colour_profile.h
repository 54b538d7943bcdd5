#pragma once
// Pictures shown as their authors saw them: samples in the colour space an
// embedded profile describes, converted to sRGB with Little CMS 2.

#include <lcms2.h>

#include <cstdint>
#include <memory>

#include "imageio/icc_profile.h"

class Fl_RGB_Image;

namespace imageio {

// What a transform reads: RGB or RGBA samples (alpha is neither read nor
// written), or CMYK ones as ink amounts or inverted (255 is no ink).
enum class ProfileSamples { rgb, rgba, cmyk, inverted_cmyk };

// A transform to sRGB, perceptual intent, on 8-bit samples, from the colour
// space of an embedded profile: an RGB matrix profile's through lcms2's own
// tables of its curves and matrix in 1.14 fixed point (the same bytes as
// lcms2's transform, in a fifth of its time), any other through lcms2.
// lcms2 reports nothing on standard error.
class SrgbTransform {
 public:
  // ready() is false when `icc` is empty, cannot be read, is not of the
  // samples' colour space, describes sRGB itself (the samples are sRGB
  // already: see is_srgb_profile), or lcms2 makes no transform of it.
  SrgbTransform(const IccProfile& icc, ProfileSamples samples);
  ~SrgbTransform();
  SrgbTransform(const SrgbTransform&) = delete;
  SrgbTransform& operator=(const SrgbTransform&) = delete;

  bool ready() const { return transform_ || matrix_path_; }

  // Converts `count` pixels from `in` into RGB or RGBA at `out`, which may
  // be `in` when they are the same size. Calls from several threads on
  // disjoint pixels are safe.
  void convert(const unsigned char* in, unsigned char* out, std::uint32_t count) const;

  struct MatrixPath;

 private:
  std::unique_ptr<MatrixPath> matrix_path_;
  cmsContext context_ = nullptr;
  cmsHTRANSFORM transform_ = nullptr;
};

// Whether a readable RGB profile is sRGB's: a matrix profile without tables
// of its own whose colourants are within 1/1024 of sRGB's and whose curves
// are within 1/1024 of sRGB's at every 8-bit sample. Such files are shown as
// they are stored, byte for byte.
bool is_srgb_profile(const IccProfile& icc);

// Converts an RGB or RGBA picture in place to sRGB from the space `icc`
// describes, spread over threads, alpha untouched; false and the picture
// untouched when no transform is ready for it or the picture is null or
// has another depth.
bool convert_to_srgb(Fl_RGB_Image* img, const IccProfile& icc);

}  // namespace imageio
