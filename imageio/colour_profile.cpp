#include "imageio/colour_profile.h"

#include <FL/Fl_RGB_Image.H>

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "imagecore/image.h"
#include "imagecore/parallel.h"

namespace imageio {

namespace {

// Far below the differences between real colour spaces (Adobe RGB's red
// lies 0.17 from sRGB's) and above those between sRGB profiles as tools
// write them (0.0002 between lcms2's and the ICC's own).
constexpr double srgb_tolerance = 1.0 / 1024;
constexpr int eight_bit_levels = 256;
constexpr int rgb_channels = 3;
constexpr int rgba_channels = 4;

void stay_quiet(cmsContext, cmsUInt32Number, const char*) {}

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct ContextDeleter {
  void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter>;

Context quiet_context() {
  Context context(cmsCreateContext(nullptr, nullptr));
  if (context) cmsSetLogErrorHandlerTHR(context.get(), stay_quiet);
  return context;
}

Profile open_profile(cmsContext context, const IccProfile& icc) {
  if (icc.empty() || icc.size() > UINT32_MAX) return nullptr;
  return Profile(
      cmsOpenProfileFromMemTHR(context, icc.data(), static_cast<cmsUInt32Number>(icc.size())));
}

bool same_colourant(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
  const auto* x = static_cast<const cmsCIEXYZ*>(cmsReadTag(a, tag));
  const auto* y = static_cast<const cmsCIEXYZ*>(cmsReadTag(b, tag));
  return x && y && std::fabs(x->X - y->X) <= srgb_tolerance &&
         std::fabs(x->Y - y->Y) <= srgb_tolerance && std::fabs(x->Z - y->Z) <= srgb_tolerance;
}

bool same_curve(cmsHPROFILE a, cmsHPROFILE b, cmsTagSignature tag) {
  const auto* x = static_cast<const cmsToneCurve*>(cmsReadTag(a, tag));
  const auto* y = static_cast<const cmsToneCurve*>(cmsReadTag(b, tag));
  if (!x || !y) return false;
  for (int level = 0; level < eight_bit_levels; ++level) {
    const float v = static_cast<float>(level) / (eight_bit_levels - 1);
    if (std::fabs(cmsEvalToneCurveFloat(x, v) - cmsEvalToneCurveFloat(y, v)) > srgb_tolerance)
      return false;
  }
  return true;
}

bool matches_srgb(cmsContext context, cmsHPROFILE profile) {
  if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile) ||
      cmsIsTag(profile, cmsSigAToB0Tag) || cmsIsTag(profile, cmsSigDToB0Tag))
    return false;
  const Profile srgb(cmsCreate_sRGBProfileTHR(context));
  return srgb && same_colourant(profile, srgb.get(), cmsSigRedColorantTag) &&
         same_colourant(profile, srgb.get(), cmsSigGreenColorantTag) &&
         same_colourant(profile, srgb.get(), cmsSigBlueColorantTag) &&
         same_curve(profile, srgb.get(), cmsSigRedTRCTag) &&
         same_curve(profile, srgb.get(), cmsSigGreenTRCTag) &&
         same_curve(profile, srgb.get(), cmsSigBlueTRCTag);
}

struct Formats {
  cmsColorSpaceSignature space;
  cmsUInt32Number in, out;
};

Formats formats_for(ProfileSamples samples) {
  switch (samples) {
    case ProfileSamples::rgb: return {cmsSigRgbData, TYPE_RGB_8, TYPE_RGB_8};
    case ProfileSamples::rgba: return {cmsSigRgbData, TYPE_RGBA_8, TYPE_RGBA_8};
    case ProfileSamples::cmyk: return {cmsSigCmykData, TYPE_CMYK_8, TYPE_RGB_8};
    case ProfileSamples::inverted_cmyk: return {cmsSigCmykData, TYPE_CMYK_8_REV, TYPE_RGB_8};
  }
  return {cmsSigRgbData, TYPE_RGB_8, TYPE_RGB_8};
}

}  // namespace

SrgbTransform::SrgbTransform(const IccProfile& icc, ProfileSamples samples) {
  Context context = quiet_context();
  if (!context) return;
  const Profile profile = open_profile(context.get(), icc);
  const Formats formats = formats_for(samples);
  if (!profile || cmsGetColorSpace(profile.get()) != formats.space ||
      matches_srgb(context.get(), profile.get()))
    return;
  const Profile srgb(cmsCreate_sRGBProfileTHR(context.get()));
  if (!srgb) return;
  transform_ = cmsCreateTransformTHR(context.get(), profile.get(), formats.in, srgb.get(),
                                     formats.out, INTENT_PERCEPTUAL, 0);
  if (transform_) context_ = context.release();
}

SrgbTransform::~SrgbTransform() {
  if (transform_) cmsDeleteTransform(transform_);
  if (context_) cmsDeleteContext(context_);
}

void SrgbTransform::convert(const unsigned char* in, unsigned char* out,
                            std::uint32_t count) const {
  cmsDoTransform(transform_, in, out, count);
}

bool is_srgb_profile(const IccProfile& icc) {
  const Context context = quiet_context();
  if (!context) return false;
  const Profile profile = open_profile(context.get(), icc);
  return profile && matches_srgb(context.get(), profile.get());
}

bool convert_to_srgb(Fl_RGB_Image* img, const IccProfile& icc) {
  const auto shape = imagecore::shape_of(img);
  if (icc.empty() || !shape || (shape->d != rgb_channels && shape->d != rgba_channels))
    return false;
  const SrgbTransform transform(
      icc, shape->d == rgb_channels ? ProfileSamples::rgb : ProfileSamples::rgba);
  if (!transform.ready()) return false;
  unsigned char* p = imagecore::pixels(img);
  const std::size_t row_bytes = std::size_t(shape->w) * shape->d;
  imagecore::run_sized(shape->bytes, [&] {
    imagecore::parallel_blocks(shape->h, [&](std::size_t first, std::size_t last) {
      unsigned char* rows = p + first * row_bytes;
      transform.convert(rows, rows, static_cast<std::uint32_t>((last - first) * shape->w));
    });
  });
  return true;
}

}  // namespace imageio
